// The content readers open only regular files, and only up to a bound fitted
// to each kind: a folder, a device or a FIFO in place of a content file is
// one line naming it, never a crash, a hang or a flood of memory.
#include "platform/resources.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/sdl/sdl_driver.h"

namespace {

using tk::ContentFile;
using tk::ContentKind;

// Gives each test its own folder under /tmp: SetUp makes it, at() and write() work inside it, and
// TearDown removes it with whatever the test left there.
class ContentReads : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/tricks_reads_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    // rm -rf removes symbolic links themselves and does not follow them, so a link to /dev/zero
    // goes and the device stays.
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string at(const std::string& name) const { return dir_ + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // bytes are on file before the next step reads them.
        std::ofstream(at(name), std::ios::binary) << bytes;
    }

    std::string dir_;
};

struct Reader {
    const char* name;
    // A factory, so that a reader is made inside the test that uses it and not during static
    // initialisation.
    std::function<std::shared_ptr<tk::FileReader>()> make;
};

const Reader kReaders[] = {
    {"SDL_RWops", [] { return tk::sdl::makeReader(); }},
    {"plain", [] { return std::make_shared<tk::StdFileReader>(); }},
};

TEST_F(ContentReads, OnlyRegularFilesWithinTheirKindsBoundAreRead) {
    write("plain.json", "{\"format\": 1}");
    ASSERT_EQ(mkdir(at("folder").c_str(), 0755), 0);
    // Nothing ever opens the writing end, so a plain blocking open for reading would wait here
    // forever.
    ASSERT_EQ(mkfifo(at("fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", at("zero").c_str()), 0);
    ASSERT_EQ(symlink(at("plain.json").c_str(), at("link.json").c_str()), 0);
    ASSERT_EQ(symlink(at("folder").c_str(), at("folderlink").c_str()), 0);
    ASSERT_EQ(symlink(at("nothing").c_str(), at("dangling").c_str()), 0);
    // Sparse: one byte past the bound costs no disk.
    write("huge.json", "");
    ASSERT_EQ(truncate(at("huge.json").c_str(), static_cast<off_t>(tk::maxContentBytes(ContentKind::catalogue) + 1)),
              0);
    // Exactly the bound, which must still be read; with huge.json one byte longer, the pair pins
    // the limit as inclusive.
    write("fits.json", std::string(tk::maxContentBytes(ContentKind::catalogue), ' '));

    // Links are judged by what they lead to: one to a file reads, one to a folder is refused, a
    // dangling one counts as absent. So does a path that runs through a regular file, as
    // plain.json/x does.
    const struct {
        const char* file;
        ContentKind kind;
        const char* says;  // nullptr: read; "": nothing there
    } cases[] = {
        {"plain.json", ContentKind::templateFile, nullptr},
        {"link.json", ContentKind::templateFile, nullptr},
        {"fits.json", ContentKind::catalogue, nullptr},
        {"nothing.json", ContentKind::templateFile, ""},
        {"dangling", ContentKind::picture, ""},
        {"folder", ContentKind::font, "font refused: %s (a folder, not a file)"},
        {"folderlink", ContentKind::picture, "picture refused: %s (a folder, not a file)"},
        {"fifo", ContentKind::soundPatch, "sound patch refused: %s (a FIFO, not a file)"},
        {"zero", ContentKind::soundClip, "sound refused: %s (a device, not a file)"},
        {"huge.json", ContentKind::catalogue, "level catalogue refused: %s (larger than 1 MB)"},
        {"plain.json/x", ContentKind::templateFile, ""},
    };
    for (const Reader& r : kReaders) {
        auto reader = r.make();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(r.name) + " reads " + c.file);
            const ContentFile f = reader->readFile(at(c.file), c.kind);
            if (!c.says) {
                ASSERT_TRUE(f) << f.refusal;
                // plain.json and the link to it both give the 13 bytes written above; only
                // fits.json is as long as the bound.
                EXPECT_EQ(f->size(), std::string(c.file) == "fits.json" ? tk::maxContentBytes(ContentKind::catalogue)
                                                                        : std::string("{\"format\": 1}").size());
                EXPECT_EQ(f.refusal, "");
                continue;
            }
            EXPECT_FALSE(f);
            std::string says = c.says;
            // An absent file has an empty text with no %s in it, so it is compared as it stands:
            // the read fails, but with no refusal.
            if (const size_t s = says.find("%s"); s != std::string::npos) says.replace(s, 2, at(c.file));
            EXPECT_EQ(f.refusal, says);
        }
    }
}

// A refused file ends the search for its resource, with its own line; a
// missing one lets the next extension be tried.
TEST_F(ContentReads, AResourceRefusedIsOneLineAndNotLookedForElsewhere) {
    std::vector<std::string> lines;
    // The sink holds a reference to the local lines, so it is taken off before the assertions
    // below, which may leave the test early.
    tk::setLogSink([&](const std::string& l) { lines.push_back(l); });
    ASSERT_EQ(mkdir(at("levels.json").c_str(), 0755), 0);
    // Readable under the second extension, so load() would succeed if the refused folder did not
    // stop the search.
    write("levels.txt", "elsewhere");
    write("other.txt", "found");
    tk::Resources res(tk::sdl::makeReader(), dir_);
    EXPECT_FALSE(res.load("levels", {".json", ".txt"}, ContentKind::catalogue));
    EXPECT_EQ(res.load("other", {".json", ".txt"}, ContentKind::catalogue).value_or(""), "found");
    EXPECT_FALSE(res.load("missing", {".json"}, ContentKind::catalogue));
    tk::setLogSink(nullptr);
    // One line for levels and one for missing; other.json being absent adds none, because
    // other.txt was found.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "level catalogue refused: " + at("levels.json") + " (a folder, not a file)");
    EXPECT_EQ(lines[1], "resource 'missing' not found under " + dir_);
}

}  // namespace
