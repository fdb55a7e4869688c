/*
 * Checks against real files that a settings store keeps its values across a reopen, falls back to
 * its backup when the main file is lost or damaged, and goes on serving values when the disk
 * refuses it. The usual path is to plant files by hand or through a store, open a store on the
 * same path, then compare its getters, the bytes on disk and the captured log lines. Results are
 * often read back through a second store while the first is still open, so they rely on a setter
 * having written before it returns. Tests that loop over cases wipe the directory and the log
 * themselves, because the fixture prepares them once per test.
 */
#include "platform/store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Gives each test its own directory. The store's companion files are named by appending to path_,
// as in ".bak", ".tmp" and ".damaged-1", so they land in that directory too and go away with it.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so it needs a writable string, and the paths can be
        // built only after it returns.
        std::string pattern = (fs::temp_directory_path() / "tk_store_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = (dir_ / "settings.json").string();
    }
    void TearDown() override {
        // With an error code, a failed cleanup does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // The stream closes on return, so a store opened on the next line sees the whole text. Binary
    // mode keeps the bytes as given.
    static void writeFile(const std::string& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    // A file that cannot be opened reads as "", the same as an empty one, so a test that must tell
    // them apart has to check existence first.
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The callback holds a pointer to the fixture and appends to log_, so lines from successive
    // stores add up until a test clears it.
    tk::SettingsStore::LogFn logInto() {
        return [this](const std::string& line) { log_.push_back(line); };
    }
    // Counts lines, not occurrences: a line naming the text twice adds one. The match is by
    // substring, so searching for path_ also finds lines about path_ + ".bak".
    int logLinesMentioning(const std::string& text) const {
        int n = 0;
        for (const auto& line : log_) n += line.find(text) != std::string::npos;
        return n;
    }

    fs::path dir_;
    std::string path_;
    std::vector<std::string> log_;
};

TEST_F(StoreTest, ValuesSurviveReopen) {
    // Mixes multi-byte text with quotes, control characters and a backslash, which JSON must
    // escape and restore exactly.
    const std::string odd = "第一关 \"quoted\"\r\n\ttab \\ slash";
    {
        tk::SettingsStore s(path_);
        s.setInt("level", 7);
        s.setInt("max", INT_MAX);
        s.setInt("min", INT_MIN);
        s.setInt("zero", 0);
        s.setString("name", odd);
        s.setString("empty", "");
        s.setInt("level", 8);  // overwrite keeps the latest
        EXPECT_TRUE(s.lastWriteOk());
    }
    tk::SettingsStore s(path_);
    EXPECT_EQ(s.getInt("level"), 8);
    EXPECT_EQ(s.getInt("max"), INT_MAX);
    EXPECT_EQ(s.getInt("min"), INT_MIN);
    // A lost key also reads as 0 or "", so only has() shows that the zero and the empty text were
    // really stored.
    EXPECT_TRUE(s.has("zero"));
    EXPECT_EQ(s.getString("name"), odd);
    EXPECT_TRUE(s.has("empty"));
    EXPECT_EQ(s.getString("empty"), "");
    // Six, because "level" was written twice but is one key.
    EXPECT_EQ(s.entries().size(), 6u);
}

TEST_F(StoreTest, AbsentKeysAndOtherKindsReadAsDefaults) {
    tk::SettingsStore s(path_);
    s.setInt("count", 5);
    s.setString("title", "12");  // a text that looks like a number is still a text
    struct Case {
        const char* key;
        int asInt;
        const char* asString;
        bool present;
    };
    const Case cases[] = {
        {"missing", 0, "", false},
        {"count", 5, "", true},
        {"title", 0, "12", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(s.getInt(c.key), c.asInt);
        EXPECT_EQ(s.getString(c.key), c.asString);
        EXPECT_EQ(s.has(c.key), c.present);
    }
    // Changing a key's kind replaces it, on disk too.
    s.setString("count", "five");
    tk::SettingsStore again(path_);
    EXPECT_EQ(again.getInt("count"), 0);
    EXPECT_EQ(again.getString("count"), "five");
}

TEST_F(StoreTest, FileIsAPlainJsonObjectBothWays) {
    // Prepared by hand, as a tester would.
    writeFile(path_,
              "{\n  \"level\": 12,\n  \"player\": \"小明\",\n"
              "  \"huge\": 9999999999,\n  \"tiny\": -9999999999\n}\n");
    tk::SettingsStore s(path_);
    EXPECT_EQ(s.getInt("level"), 12);
    EXPECT_EQ(s.getString("player"), "小明");
    // 9999999999 is above INT_MAX (2147483647), so the getter returns the nearest int rather than
    // a wrapped value.
    EXPECT_EQ(s.getInt("huge"), INT_MAX);
    EXPECT_EQ(s.getInt("tiny"), INT_MIN);

    // Saving one key must write the two large numbers back in full: clamping belongs to reading
    // and must not leak into the file. Comparing parsed documents leaves key order and spacing
    // free.
    s.setInt("level", 13);
    const auto doc = nlohmann::json::parse(readFile(path_));
    const auto expected = nlohmann::json::parse(
        R"({"level": 13, "player": "小明", "huge": 9999999999, "tiny": -9999999999})");
    EXPECT_EQ(doc, expected);
}

TEST_F(StoreTest, BackupHoldsThePreviousVersion) {
    {
        tk::SettingsStore s(path_);
        s.setInt("a", 1);
        s.setInt("a", 2);
    }
    // The second write left a=2 in the main file and a=1 in the backup. With the main file gone, 1
    // can come only from the backup.
    fs::remove(path_);
    tk::SettingsStore s(path_, logInto());
    EXPECT_EQ(s.getInt("a"), 1);
    EXPECT_EQ(logLinesMentioning(path_ + ".bak"), 1);
}

TEST_F(StoreTest, DamagedFileIsSetAsideAndBackupUsed) {
    const char* damaged[] = {
        "",                                 // empty
        "{\"a\": 1",                        // cut short
        "not json",                         //
        "[1, 2]",                           // not an object
        "\"level\"",                        //
        "{\"a\": 1e400}",                   // a number JSON cannot hold
    };
    const std::string backup = R"({"level": 5, "name": "备份"})";
    for (const char* bad : damaged) {
        SCOPED_TRACE(bad);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        log_.clear();
        writeFile(path_, bad);
        writeFile(path_ + ".bak", backup);
        // An earlier damaged copy must survive the next one.
        writeFile(path_ + ".damaged-1", "older damage");

        tk::SettingsStore s(path_, logInto());
        EXPECT_EQ(s.getInt("level"), 5);
        EXPECT_EQ(s.getString("name"), "备份");
        // Exactly the backup's two keys: nothing is salvaged from the damaged text, such as the
        // "a" in the case that is cut short.
        EXPECT_EQ(s.entries().size(), 2u);
        EXPECT_EQ(readFile(path_ + ".damaged-1"), "older damage");
        // Needed before reading the copy, since for the empty case a missing file would compare
        // equal to the expected "".
        ASSERT_TRUE(fs::exists(path_ + ".damaged-2"));
        EXPECT_EQ(readFile(path_ + ".damaged-2"), bad);
        EXPECT_EQ(logLinesMentioning(path_ + ".damaged-2"), 1);

        // The next write recreates the file and leaves the set-aside copies alone.
        s.setInt("level", 6);
        EXPECT_TRUE(s.lastWriteOk());
        EXPECT_EQ(readFile(path_ + ".damaged-2"), bad);
        tk::SettingsStore again(path_);
        EXPECT_EQ(again.getInt("level"), 6);
        // "name" was only ever in the backup, so finding it here shows that the write saved all
        // recovered entries, not just the changed key.
        EXPECT_EQ(again.getString("name"), "备份");
    }
}

TEST_F(StoreTest, BothDamagedOrMissingStartsEmptyAndSaysSo) {
    struct Case {
        const char* what;
        const char* main;    // nullptr: no file
        const char* backup;  // nullptr: no file
    };
    const Case cases[] = {
        {"first run", nullptr, nullptr},
        {"both damaged", "{oops", "[]"},
        {"damaged, no backup", "{\"a\": fals", nullptr},
        {"missing, damaged backup", nullptr, "{\"a\": 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        log_.clear();
        if (c.main) writeFile(path_, c.main);
        if (c.backup) writeFile(path_ + ".bak", c.backup);

        tk::SettingsStore s(path_, logInto());
        EXPECT_TRUE(s.entries().empty());
        EXPECT_EQ(logLinesMentioning("starting with empty settings"), 1);
        // Every logged line must name the store's file or one of its companions, whose names begin
        // with the same path.
        EXPECT_EQ(logLinesMentioning(path_), static_cast<int>(log_.size()));
        if (c.main) {
            EXPECT_EQ(readFile(path_ + ".damaged-1"), c.main);
        }
        // A damaged backup is set aside under its own name with its own numbering, so when both
        // files are damaged there are two copies ending in "damaged-1".
        if (c.backup) {
            EXPECT_EQ(readFile(path_ + ".bak.damaged-1"), c.backup);
        }
    }
}

TEST_F(StoreTest, AValueOfAnotherKindCostsOnlyItsOwnKey) {
    // The long integer is 2^64 - 1, too large for a signed 64-bit value, so it is dropped like the
    // other kinds, whereas 9999999999 fits in 64 bits and is kept elsewhere in these tests.
    const char* odd[] = {"1.5", "true", "null", "[1]", "{\"b\": 1}", "18446744073709551615", "-0.5"};
    for (const char* value : odd) {
        SCOPED_TRACE(value);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        log_.clear();
        writeFile(path_, std::string(R"({"coin": 35, "level3": 1, "onePlay": "false", "odd": )") + value + "}");
        // A different "coin" in the backup, so that reading 35 or 1 tells which file was used.
        writeFile(path_ + ".bak", R"({"coin": 1})");

        tk::SettingsStore s(path_, logInto());
        EXPECT_EQ(s.getInt("coin"), 35) << "the file is used, not its backup";
        EXPECT_EQ(s.getInt("level3"), 1);
        EXPECT_EQ(s.getString("onePlay"), "false");
        EXPECT_FALSE(s.has("odd"));
        ASSERT_EQ(log_.size(), 1u);
        EXPECT_EQ(logLinesMentioning("'odd'"), 1);
        EXPECT_FALSE(fs::exists(path_ + ".damaged-1")) << "a sound file is not set aside";

        s.setInt("coin", 36);
        tk::SettingsStore again(path_);
        EXPECT_EQ(again.getInt("coin"), 36);
        EXPECT_EQ(again.getInt("level3"), 1);
        EXPECT_EQ(again.getString("onePlay"), "false");
    }
}

TEST_F(StoreTest, AKeyReadInTheWrongKindIsSaidOnce) {
    writeFile(path_, R"({"coin": "50", "onePlay": 0, "big": 9999999999})");
    tk::SettingsStore s(path_, logInto());
    // Loading accepts all three values without a word; the complaint comes only when a getter asks
    // for a kind or range that does not fit.
    ASSERT_TRUE(log_.empty());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.getInt("coin"), 0);
        EXPECT_EQ(s.getString("onePlay"), "");
        EXPECT_EQ(s.getInt("big"), INT_MAX);
    }
    // Nine reads, three lines: one per key, however often it is read.
    EXPECT_EQ(log_.size(), 3u);
    EXPECT_EQ(logLinesMentioning("'coin'"), 1);
    EXPECT_EQ(logLinesMentioning("'onePlay'"), 1);
    EXPECT_EQ(logLinesMentioning("'big'"), 1);
}

TEST_F(StoreTest, ABackupThatWillNotGoDoesNotStopTheSave) {
    tk::SettingsStore s(path_, logInto());
    s.setInt("coin", 1);
    s.setInt("coin", 2);
    // A directory under the backup's name cannot be unlinked, even by root.
    fs::remove(path_ + ".bak");
    fs::create_directories(path_ + ".bak/inside");
    log_.clear();

    for (int coin = 3; coin <= 5; ++coin) {
        s.setInt("coin", coin);
        EXPECT_TRUE(s.lastWriteOk());
        // This store is opened without the log callback, so its own messages cannot disturb the
        // count below.
        EXPECT_EQ(tk::SettingsStore(path_).getInt("coin"), coin) << "the new version reached the disk";
    }
    EXPECT_EQ(log_.size(), 1u) << "said once";
    EXPECT_EQ(logLinesMentioning(path_ + ".bak"), 1);

    // Once the backup can be made again, it is, and a later failure is said again.
    fs::remove_all(path_ + ".bak");
    s.setInt("coin", 6);
    // Writing 6 turned the version then on disk, 5, into the backup. That success also re-arms the
    // message, which is why the next failure brings the log to two lines.
    EXPECT_EQ(tk::SettingsStore(path_ + ".bak").getInt("coin"), 5);
    fs::remove(path_ + ".bak");
    fs::create_directories(path_ + ".bak/inside");
    s.setInt("coin", 7);
    EXPECT_EQ(log_.size(), 2u);
    EXPECT_EQ(tk::SettingsStore(path_).getInt("coin"), 7);
}

TEST_F(StoreTest, OnlyRegularFilesAreRead) {
    struct Case {
        const char* what;
        std::string fifo;  // made a FIFO
        std::string dir;   // made a directory
        // True when the store's own path is blocked: it then drops its file path and reports
        // writes as good although nothing reaches the disk. A blocked backup or temporary name
        // must not stop saving to the file.
        bool memoryOnly;   // the store's own path refused
    };
    const Case cases[] = {
        {"the store is a FIFO", path_, "", true},
        {"the store is a directory", "", path_, true},
        {"the backup is a FIFO", path_ + ".bak", "", false},
        {"the temporary is a FIFO", path_ + ".tmp", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        log_.clear();
        if (!c.fifo.empty()) {
            ASSERT_EQ(::mkfifo(c.fifo.c_str(), 0600), 0);
        }
        if (!c.dir.empty()) fs::create_directory(c.dir);

        // Nothing here may block: a FIFO without a writer would.
        tk::SettingsStore s(path_, logInto());
        EXPECT_TRUE(s.entries().empty());
        s.setInt("coin", 20);
        EXPECT_EQ(s.getInt("coin"), 20);
        EXPECT_TRUE(s.lastWriteOk());
        if (c.memoryOnly) {
            EXPECT_EQ(logLinesMentioning("not a regular file"), 1);
            EXPECT_TRUE(s.filePath().empty());
        } else {
            EXPECT_EQ(tk::SettingsStore(path_).getInt("coin"), 20);
        }
    }
}

TEST_F(StoreTest, UnwritableLocationKeepsValueInMemory) {
    const fs::path missingDir = dir_ / "not-there";
    const std::string path = (missingDir / "settings.json").string();
    tk::SettingsStore s(path, logInto());
    // Drops what opening the store logged, so the count below covers the failed write alone.
    log_.clear();

    s.setInt("level", 3);
    EXPECT_FALSE(s.lastWriteOk());
    EXPECT_EQ(s.getInt("level"), 3);
    EXPECT_EQ(log_.size(), 1u);
    EXPECT_EQ(logLinesMentioning(path), 1);

    // Once the place is writable, the same value is written, not skipped.
    fs::create_directory(missingDir);
    // Memory already holds 3 from the failed write, so a shortcut that skips unchanged values must
    // not apply here, or the disk would never get it.
    s.setInt("level", 3);
    EXPECT_TRUE(s.lastWriteOk());
    EXPECT_EQ(tk::SettingsStore(path).getInt("level"), 3);
}

TEST_F(StoreTest, EmptyPathStaysInMemory) {
    const fs::path before = fs::current_path();
    // A store that wrongly used a relative name would create its file in the working directory, so
    // that is moved to the empty test directory. The setting is process-wide and is restored
    // before the check and the teardown.
    fs::current_path(dir_);
    {
        tk::SettingsStore s;
        s.setInt("a", 1);
        s.setString("b", "x");
        EXPECT_TRUE(s.lastWriteOk());
        EXPECT_EQ(s.getInt("a"), 1);
        EXPECT_EQ(s.getString("b"), "x");
    }
    fs::current_path(before);
    // Checked after the store is destroyed, so a write made on destruction would be caught too.
    EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace
