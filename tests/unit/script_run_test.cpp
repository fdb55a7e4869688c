// The script runner against a bare engine: what it keeps, and how a run ends.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/autoplay/script.h"
#include "platform/engine.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace tk {
namespace {

std::string writeScript(const testing::TempFolder& dir, const std::string& name, const std::string& text) {
    const std::string path = dir.file(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

const ComponentTable kNoComponents;

EngineDrivers bareDrivers() {
    EngineDrivers d;
    d.reader = std::make_shared<StdFileReader>();
    d.contentDir = TRICKS_CONTENT_DIR;
    return d;
}

// A long play checks now and then: what a check has looked at goes, so the
// log holds only what came after the last line found.
TEST(ScriptRun, ALogCheckLetsGoOfWhatItHasSeen) {
    LogCapture quiet;
    Engine e(bareDrivers(), kNoComponents);
    Unchecked<std::string> log;
    for (const char* l : {"a", "b", "c"}) log.push(l);
    script::RunContext ctx;
    ctx.log = &log;
    testing::TempFolder dir("tk_script_run");
    ASSERT_EQ(script::runScript(e, writeScript(dir, "checks.play", "expect log b\n"), ctx), 0);
    ASSERT_EQ(log.items().size(), 1u);
    EXPECT_EQ(log.items()[0], "c");
}

}  // namespace
}  // namespace tk
