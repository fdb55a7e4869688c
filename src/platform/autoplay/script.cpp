// The commands of a play script, one row each, and the loop that reads a
// script line by line and carries each line out before reading the next.
#include "platform/autoplay/script.h"

#include <cstdio>
#include <fstream>

#include "platform/autoplay/script_run.h"

namespace tk::script {

namespace {

struct CommandRow {
    const char* name;
    Command (*parse)(const Line&);
    void (Runner::*run)(const Command&);
    bool onlyLooks;  // may follow the game's quit: it changes nothing
};

const CommandRow kCommands[] = {
    {"frames", parseFrames, &Runner::runFrames, false},
    {"wait", parseWait, &Runner::runWait, false},
    {"press", parsePress, &Runner::runPress, false},
    {"move", parseMove, &Runner::runMove, false},
    {"release", parseRelease, &Runner::runRelease, false},
    {"click", parseClick, &Runner::runClick, false},
    {"drag", parseDrag, &Runner::runDrag, false},
    {"tilt", parseTilt, &Runner::runTilt, false},
    {"orientation", parseOrientation, &Runner::runOrientation, false},
    {"back", parseNoArguments, &Runner::runBack, false},
    {"ad", parseAd, &Runner::runAd, false},
    {"expect", parseExpect, &Runner::runExpect, true},
    {"shot", parseShot, &Runner::runShot, true},
    {"dump", parseNoArguments, &Runner::runDump, true},
};

const CommandRow* commandNamed(const std::string& name) {
    for (const CommandRow& row : kCommands)
        if (name == row.name) return &row;
    return nullptr;
}

bool onlyLooks(const std::string& name) {
    const CommandRow* row = commandNamed(name);
    return row && row->onlyLooks;
}

// One script, read and run a line at a time: a line's mistake is found when
// the lines before it have run, as a person reading along would find it.
class ScriptReader {
public:
    ScriptReader(Engine& engine, const RunContext& ctx) : engine_(engine), runner_(engine, ctx) {}

    void runLine(int lineNo, std::string raw) {
        if (lineNo == 1 && raw.rfind("\xEF\xBB\xBF", 0) == 0) raw.erase(0, 3);
        Line line;
        std::string err;
        if (!splitLine(raw, line, err)) fail(err);
        if (line.words.empty()) return;
        const std::string& name = line.words[0];
        // As in the real game, nothing runs on once it has quit; its last
        // state can still be checked.
        if (quitAt_ && !onlyLooks(name))
            fail("the game quit at line " + std::to_string(quitAt_) + "; after that a script may only check it (" +
                 name + ")");
        const CommandRow* row = commandNamed(name);
        if (!row) fail("unknown command '" + name + "'");
        (runner_.*row->run)(row->parse(line));
        if (!quitAt_ && engine_.quitRequested()) quitAt_ = lineNo;
    }

private:
    Engine& engine_;
    Runner runner_;
    int quitAt_ = 0;  // the line after which the game asked to quit
};

void report(const std::string& file, int lineNo, const ScriptError& ex) {
    std::fflush(stdout);
    const std::string message = file + ":" + std::to_string(lineNo) + ": " + ex.why + "\n";
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

int runScript(Engine& engine, const std::string& file, const RunContext& ctx) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read the script\n", file.c_str());
        return 1;
    }
    Unchecked<std::string> noLog;
    RunContext c = ctx;
    if (!c.log) c.log = &noLog;
    ScriptReader reader(engine, c);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        try {
            reader.runLine(lineNo, raw);
        } catch (const ScriptError& ex) {
            report(file, lineNo, ex);
            return 1;
        }
    }
    return 0;
}

}  // namespace tk::script
