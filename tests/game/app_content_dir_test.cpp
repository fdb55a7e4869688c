// Where the game reads its content: --content first, then the installed
// content beside the program, then the source tree the build came from.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "app/content_dir.h"

using namespace tk;

namespace {

// One imagined machine: the --content value, the program's folder, the relative path from it to
// the content, the folders that count as holding content, and the answer expected. No disk is
// read.
struct Case {
    const char* what;
    std::string given, programDir, besideProgram;
    std::set<std::string> withContent;
    std::string expected;
};

// The fallback place, expected when neither --content nor the folder beside the program gives an
// answer.
const std::string kBuilt = "/src/tricks/content";

TEST(ContentDir, ChoosesTheFirstPlaceThatHoldsTheContent) {
    const Case cases[] = {
        {"--content wins over an installed copy",
         "/mine",
         "/usr/bin/",
         "../share/tricks/content",
         {"/usr/share/tricks/content"},
         "/mine"},
        {"an installed copy reads the content beside it",
         "",
         "/usr/bin/",
         "../share/tricks/content",
         {"/usr/share/tricks/content"},
         "/usr/share/tricks/content"},
        {"an unpacked copy reads its own, not the system's",
         "",
         "/tmp/root/usr/bin/",
         "../share/tricks/content",
         {"/usr/share/tricks/content", "/tmp/root/usr/share/tricks/content"},
         "/tmp/root/usr/share/tricks/content"},
        {"a program folder without the trailing separator",
         "",
         "/opt/t/bin",
         "../share/tricks/content",
         {"/opt/t/share/tricks/content"},
         "/opt/t/share/tricks/content"},
        {"a build folder has nothing beside it", "", "/src/tricks/build/", "../share/tricks/content", {}, kBuilt},
        {"an unknown program folder", "", "", "../share/tricks/content", {"/share/tricks/content"}, kBuilt},
        {"a build without install rules", "", "/usr/bin/", "", {"/usr/bin"}, kBuilt},
    };
    // Some rows set traps. "/mine" is not in its row's withContent, so a given folder must win
    // unchecked. With an unknown program folder "/share/tricks/content" does hold content, and
    // with no relative path "/usr/bin" does, so joining an empty part to the other would pick the
    // wrong place.
    for (const Case& c : cases) {
        const ContentPlaces places{c.programDir, c.besideProgram, kBuilt};
        // The lookup compares whole strings, so the path asked about must be tidied first:
        // "/usr/bin/" with "../share/tricks/content" has to arrive as "/usr/share/tricks/content".
        const std::string got =
            chooseContentDir(c.given, places, [&](const std::string& dir) { return c.withContent.count(dir) > 0; });
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

// A folder holds the content when its main scene is a file there.
TEST(ContentDir, AFolderHoldsTheContentWhenItsMainSceneIsAFile) {
    // mkdtemp replaces the X's in this very string, so afterwards it holds the real folder's path.
    std::string pattern = (std::filesystem::temp_directory_path() / "tk_content_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path root = pattern;
    std::filesystem::create_directories(root / "good");
    std::ofstream(root / "good" / "main.json") << "{}";
    // A folder named main.json: a test for mere existence would accept it.
    std::filesystem::create_directories(root / "folder" / "main.json");
    std::filesystem::create_directories(root / "empty");

    // These are EXPECTs, so a failed one still lets the clean-up below run.
    EXPECT_TRUE(holdsMainScene((root / "good").string()));
    EXPECT_FALSE(holdsMainScene((root / "folder").string()));
    EXPECT_FALSE(holdsMainScene((root / "empty").string()));
    EXPECT_FALSE(holdsMainScene((root / "missing").string()));
    std::filesystem::remove_all(root);
}

}  // namespace
