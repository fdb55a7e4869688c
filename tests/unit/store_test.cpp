/*
 * Runs the settings store against real files in a temporary folder and checks the values it gives,
 * its log and the files it leaves. A typical test plants a file, a backup or something odd under
 * their names, opens a store, which reads at once and falls back on the backup, then sets a value
 * and opens another store on the same path to see what reached the disk. Tests that go through a
 * table of cases empty the folder and the kept log before each one, since files or log lines of an
 * earlier case would spoil the counts.
 */
#include "platform/store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives each test an empty folder, the path of a settings file that does not exist yet, and a
// place to gather log lines. The files beside the store are reached by adding ".bak", ".tmp" or
// ".damaged-1" to path_.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's inside the string's own buffer, so the folder's name can be
        // taken only after the call.
        std::string pattern = (fs::temp_directory_path() / "tk_store_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = (dir_ / "settings.json").string();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Binary mode puts down the bytes as given, bad UTF-8 included. The stream closes on return,
    // so a store opened next sees the whole text.
    static void writeFile(const std::string& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    // A file that is missing reads as an empty text, the same as an empty file. Where that matters
    // a test has to check that the file exists first.
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The function keeps a pointer to the fixture, so a store that was given it must not outlive
    // the test. Stores opened without it add nothing to log_.
    tk::SettingsStore::LogFn logInto() {
        return [this](const std::string& line) { log_.push_back(line); };
    }
    // Counts lines, not occurrences: a line that has the text twice adds one.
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
    // Characters that JSON must escape (quotes, backslash, line ends, tab) together with text of
    // several bytes a character.
    const std::string odd = "第一关 \"quoted\"\r\n\ttab \\ slash";
    {
        // The inner scope ends this store before the next one opens, so what is read below can
        // come only from the file.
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
    // Zero and the empty text are also what an absent key reads as, so has() is needed to show
    // that they were stored.
    EXPECT_TRUE(s.has("zero"));
    EXPECT_EQ(s.getString("name"), odd);
    EXPECT_TRUE(s.has("empty"));
    EXPECT_EQ(s.getString("empty"), "");
    // Seven sets but six keys, as "level" was set twice.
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
    // "title" shows that a text is not converted: getInt gives 0 for "12", not 12. A key of the
    // other kind still counts as present.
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
    // The first store is still open here, so the change must have been written by the set itself
    // and not when the store is destroyed.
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
    // Values past the range of an int are held to its nearest end when read: 9999999999 gives
    // 2147483647. The stored number stays whole, as the comparison below shows.
    EXPECT_EQ(s.getInt("huge"), INT_MAX);
    EXPECT_EQ(s.getInt("tiny"), INT_MIN);

    s.setInt("level", 13);
    // Read with the JSON library and compared as values, so the order of keys and the layout are
    // free. Saving one key must write the others back unchanged, the large numbers in full.
    const auto doc = nlohmann::json::parse(readFile(path_));
    const auto expected =
        nlohmann::json::parse(R"({"level": 13, "player": "小明", "huge": 9999999999, "tiny": -9999999999})");
    EXPECT_EQ(doc, expected);
}

TEST_F(StoreTest, BackupHoldsThePreviousVersion) {
    {
        tk::SettingsStore s(path_);
        // The save of 2 turns the file holding 1 into the backup. With the main file removed, 1 is
        // what is left to read.
        s.setInt("a", 1);
        s.setInt("a", 2);
    }
    fs::remove(path_);
    tk::SettingsStore s(path_, logInto());
    EXPECT_EQ(s.getInt("a"), 1);
    EXPECT_EQ(logLinesMentioning(path_ + ".bak"), 1);
}

TEST_F(StoreTest, DamagedFileIsSetAsideAndBackupUsed) {
    const char* damaged[] = {
        "",              // empty
        "{\"a\": 1",     // cut short
        "not json",      //
        "[1, 2]",        // not an object
        "\"level\"",     //
        "{\"a\": 1} {",  // something after the object
        "{\"a\" 1}",     // no colon
    };
    // Two keys, and no "a", so anything taken over from a damaged file would show in the values or
    // in the count of entries.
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

        // Opening is enough to set the bad file aside. The number 1 is taken, so it has to go to
        // the next free one, 2.
        tk::SettingsStore s(path_, logInto());
        EXPECT_EQ(s.getInt("level"), 5);
        EXPECT_EQ(s.getString("name"), "备份");
        EXPECT_EQ(s.entries().size(), 2u);
        EXPECT_EQ(readFile(path_ + ".damaged-1"), "older damage");
        // Must be asserted before the contents are compared: the first case is an empty file, and
        // a missing one would read as empty too.
        ASSERT_TRUE(fs::exists(path_ + ".damaged-2"));
        EXPECT_EQ(readFile(path_ + ".damaged-2"), bad);
        EXPECT_EQ(logLinesMentioning(path_ + ".damaged-2"), 1);

        // The next write recreates the file and leaves the set-aside copies alone.
        s.setInt("level", 6);
        EXPECT_TRUE(s.lastWriteOk());
        EXPECT_EQ(readFile(path_ + ".damaged-2"), bad);
        // Reads the main file written by the set above. The name came from the backup, so what was
        // recovered has been saved along with the new level.
        tk::SettingsStore again(path_);
        EXPECT_EQ(again.getInt("level"), 6);
        EXPECT_EQ(again.getString("name"), "备份");
    }
}

TEST_F(StoreTest, BothDamagedOrMissingStartsEmpty) {
    struct Case {
        const char* what;
        const char* main;    // nullptr: no file
        const char* backup;  // nullptr: no file
        bool saysSo;         // a first run is no news
    };
    // A missing file is silent only when there is no backup either. A damaged one is told of
    // whether or not a backup stands beside it.
    const Case cases[] = {
        {"first run", nullptr, nullptr, false},
        {"both damaged", "{oops", "[]", true},
        {"damaged, no backup", "{\"a\": fals", nullptr, true},
        {"missing, damaged backup", nullptr, "{\"a\": 1", true},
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
        EXPECT_EQ(logLinesMentioning("starting with empty settings"), c.saysSo ? 1 : 0);
        if (!c.saysSo) {
            // The message is evaluated only when the check fails, and then log_ has at least one
            // line, so log_[0] is there.
            EXPECT_TRUE(log_.empty()) << log_[0];
        }
        // Every line must name the file it is about. The backup's path begins with path_, so lines
        // about the backup count as well.
        EXPECT_EQ(logLinesMentioning(path_), static_cast<int>(log_.size()));
        if (c.main) {
            EXPECT_EQ(readFile(path_ + ".damaged-1"), c.main);
        }
        if (c.backup) {
            // A damaged backup is set aside under its own name, with numbers apart from those of
            // the main file.
            EXPECT_EQ(readFile(path_ + ".bak.damaged-1"), c.backup);
        }
    }
}

// A value the JSON reader refuses costs that key alone: the rest is read,
// the file is rewritten with what was read, and the file as it was is kept
// aside; the backup is left as it is.
TEST_F(StoreTest, AValueTheReaderRefusesCostsOnlyItsOwnKey) {
    struct Case {
        const char* what;
        std::string pair;  // the odd key and its value, as written in the file
        const char* said;  // in the log line about it
    };
    // The pairs go into the file as raw text. 1e400 is beyond the largest double, about 1.8e308;
    // the byte ff never occurs in UTF-8; e4 b8 are the first two bytes of a character of three.
    // The last key is written as two literals because the d after \xff would otherwise be read as
    // part of the hex number.
    const Case cases[] = {
        {"a number too large", R"("odd": 1e400)", "a number beyond what can be read"},
        {"NaN", R"("odd": NaN)", "a word that is no JSON value (NaN)"},
        {"-Infinity", R"("odd": -Infinity)", "a word that is no JSON value"},
        {"100,000 digits", "\"odd\": " + std::string(100000, '7'), "a number beyond what can be read"},
        {"a byte that is not UTF-8", "\"odd\": \"ab\xff\"", "bytes that are not UTF-8"},
        {"a cut character", "\"odd\": \"\xe4\xb8\"", "bytes that are not UTF-8"},
        {"a lone surrogate", R"("odd": "\ud800")", "a lone surrogate"},
        {"a bad escape", R"("odd": "\q")", "a bad escape"},
        {"a list that does not read", R"("odd": [1, NaN])", "a list that cannot be read"},
        {"a key that is not UTF-8",
         "\"od\xff"
         "d\": 1",
         "a key that cannot be read"},
    };
    // Its coin differs from the file's 35, so the value read tells which of the two was used.
    const std::string backup = R"({"coin": 1})";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        log_.clear();
        // The odd pair stands in the middle, so reading has to pick up again after it to find
        // "level3" and "onePlay".
        const std::string text = R"({"coin": 35, )" + c.pair + R"(, "level3": 1, "onePlay": "false"})";
        writeFile(path_, text);
        writeFile(path_ + ".bak", backup);

        tk::SettingsStore s(path_, logInto());
        EXPECT_EQ(s.getInt("coin"), 35) << "the file is used, not its backup";
        EXPECT_EQ(s.getInt("level3"), 1);
        EXPECT_EQ(s.getString("onePlay"), "false");
        EXPECT_EQ(s.entries().size(), 3u);
        EXPECT_EQ(logLinesMentioning(c.said), 1) << (log_.empty() ? "" : log_[0]);
        EXPECT_EQ(readFile(path_ + ".damaged-1"), text);
        EXPECT_EQ(readFile(path_ + ".bak"), backup);
        // Nothing has been set here: opening alone rewrote the file. It now parses as strict JSON,
        // without the odd key.
        EXPECT_EQ(nlohmann::json::parse(readFile(path_)),
                  nlohmann::json::parse(R"({"coin": 35, "level3": 1, "onePlay": "false"})"));
        // The case of 100,000 digits would break this if the refused value were copied into the
        // message.
        for (const auto& line : log_) EXPECT_LT(line.size(), 400u) << "a log line, not the file";
    }
}

// These files are sound JSON, unlike those of the test before, so the odd key is passed over with
// one log line and no copy is set aside.
TEST_F(StoreTest, AValueOfAnotherKindCostsOnlyItsOwnKey) {
    struct Case {
        const char* value;
        const char* said;  // what the log calls it
    };
    // Kind goes by how the number is written, so 37.0 and 1e2 are refused though their values are
    // whole. 18446744073709551615 is 2^64 - 1, which fits only an unsigned integer, and
    // -9223372036854775809 is one below the smallest signed one.
    const Case odd[] = {
        {"1.5", "a number with a fraction"},
        {"-0.5", "a number with a fraction"},
        {"37.0", "a whole number written with a decimal point or an exponent"},
        {"1e2", "a whole number written with a decimal point or an exponent"},
        {"18446744073709551615", "a whole number beyond a 64-bit integer"},
        {"18446744073709551616", "a whole number beyond a 64-bit integer"},
        {"-9223372036854775809", "a whole number beyond a 64-bit integer"},
        {"true", "true or false"},
        {"null", "null"},
        {"[1]", "a list"},
        {"{\"b\": 1}", "an object"},
    };
    for (const auto& c : odd) {
        SCOPED_TRACE(c.value);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        log_.clear();
        writeFile(path_, std::string(R"({"coin": 35, "level3": 1, "onePlay": "false", "odd": )") + c.value + "}");
        writeFile(path_ + ".bak", R"({"coin": 1})");

        tk::SettingsStore s(path_, logInto());
        EXPECT_EQ(s.getInt("coin"), 35) << "the file is used, not its backup";
        EXPECT_EQ(s.getInt("level3"), 1);
        EXPECT_EQ(s.getString("onePlay"), "false");
        EXPECT_FALSE(s.has("odd"));
        ASSERT_EQ(log_.size(), 1u);
        // The semicolon ends the phrase, so a longer description that merely begins the same way
        // does not pass.
        EXPECT_EQ(logLinesMentioning("'odd' holds " + std::string(c.said) + ";"), 1) << log_[0];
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
    // Texts and whole numbers are both kinds the store keeps, so opening has nothing to say. What
    // is wrong shows only when a key is asked for in the other kind.
    ASSERT_TRUE(log_.empty());
    // Nine reads make three lines, one for each key. "big" is of the right kind but is cut to
    // INT_MAX, and that is said once too.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.getInt("coin"), 0);
        EXPECT_EQ(s.getString("onePlay"), "");
        EXPECT_EQ(s.getInt("big"), INT_MAX);
    }
    EXPECT_EQ(log_.size(), 3u);
    EXPECT_EQ(logLinesMentioning("'coin'"), 1);
    EXPECT_EQ(logLinesMentioning("'onePlay'"), 1);
    EXPECT_EQ(logLinesMentioning("'big'"), 1);
}

TEST_F(StoreTest, ABackupThatWillNotGoDoesNotStopTheSave) {
    tk::SettingsStore s(path_, logInto());
    s.setInt("coin", 1);
    // The second save is what makes a backup, which the folder below then replaces.
    s.setInt("coin", 2);
    // A directory under the backup's name cannot be unlinked, even by root.
    fs::remove(path_ + ".bak");
    // The folder is not empty, so neither an unlink nor a rename of a file onto it can take it
    // away.
    fs::create_directories(path_ + ".bak/inside");
    log_.clear();

    for (int coin = 3; coin <= 5; ++coin) {
        s.setInt("coin", coin);
        EXPECT_TRUE(s.lastWriteOk());
        // A store opened for this one check and without the log, so its own messages cannot add to
        // the count below.
        EXPECT_EQ(tk::SettingsStore(path_).getInt("coin"), coin) << "the new version reached the disk";
    }
    EXPECT_EQ(log_.size(), 1u) << "said once";
    EXPECT_EQ(logLinesMentioning(path_ + ".bak"), 1);

    // Once the backup can be made again, it is, and a later failure is said again.
    fs::remove_all(path_ + ".bak");
    // With the way clear this save keeps the version before it, 5, as the backup. Success also
    // ends the silence about failures, so the next one adds a second line.
    s.setInt("coin", 6);
    EXPECT_EQ(tk::SettingsStore(path_ + ".bak").getInt("coin"), 5);
    fs::remove(path_ + ".bak");
    fs::create_directories(path_ + ".bak/inside");
    s.setInt("coin", 7);
    EXPECT_EQ(log_.size(), 2u);
    EXPECT_EQ(tk::SettingsStore(path_).getInt("coin"), 7);
}

// Whatever stands under the save's names, the good backup beside it is
// read, nothing blocks (a FIFO is never opened), and saves go where they
// can: a FIFO under the save's own name is replaced, a folder or a device
// is left alone and the run keeps its progress in memory.
TEST_F(StoreTest, SavePathsThatAreNotFiles) {
    // LinkToDevice and LinkToFifo put a symbolic link under the name, so the odd thing is met only
    // by following it.
    enum Kind { Fifo, Folder, LinkToDevice, LinkToFifo };
    struct Case {
        const char* what;
        std::string name;  // made into the kind below
        Kind kind;
        bool saves;  // the store's own file gets the next save
    };
    const Case cases[] = {
        {"the store is a FIFO", path_, Fifo, true},
        {"the store is a folder", path_, Folder, false},
        {"the store links to a device", path_, LinkToDevice, false},
        {"the store links to a FIFO", path_, LinkToFifo, false},
        {"the backup is a FIFO", path_ + ".bak", Fifo, true},
        {"the old temporary is a FIFO", path_ + ".tmp", Fifo, true},
        {"the old temporary is a folder", path_ + ".tmp", Folder, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        log_.clear();
        // In this case the backup's name is taken by the FIFO, so there is no good copy to read
        // and coin starts at 0.
        const bool backupIsOdd = c.name == path_ + ".bak";
        if (!backupIsOdd) writeFile(path_ + ".bak", R"({"coin": 44, "level0": 1})");
        const std::string fifoElsewhere = (dir_ / "fifo").string();
        switch (c.kind) {
            case Fifo:
                // Opening a FIFO to read waits until someone opens it to write. Nobody does here,
                // so a store that tried would hang the test.
                ASSERT_EQ(::mkfifo(c.name.c_str(), 0600), 0);
                break;
            case Folder:
                // Something inside keeps the folder from being removed or replaced as an empty one
                // could be.
                fs::create_directories(c.name + "/inside");
                break;
            case LinkToDevice:
                fs::create_symlink("/dev/null", c.name);
                break;
            case LinkToFifo:
                ASSERT_EQ(::mkfifo(fifoElsewhere.c_str(), 0600), 0);
                fs::create_symlink(fifoElsewhere, c.name);
                break;
        }

        tk::SettingsStore s(path_, logInto());
        EXPECT_EQ(s.getInt("coin"), backupIsOdd ? 0 : 44) << "the backup is read";
        s.setInt("coin", 20);
        EXPECT_EQ(s.getInt("coin"), 20);
        // True in the cases without a file as well: a run that keeps its progress in memory does
        // not report each set as a failed write.
        EXPECT_TRUE(s.lastWriteOk());
        if (c.saves) {
            // symlink_status looks at the name itself and does not follow links, so a regular file
            // must now stand where the FIFO was.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path_)));
            EXPECT_EQ(tk::SettingsStore(path_).getInt("coin"), 20);
        } else {
            EXPECT_EQ(logLinesMentioning("kept in memory only"), 1);
            // An empty path is how the store shows that it has no file to save to.
            EXPECT_TRUE(s.filePath().empty());
        }
        // Saving through the link, or putting a file in its target's place, could replace the
        // device when run as root.
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
    }
}

// A save that is a link is saved through it: the linked file gets the
// progress (its backup beside it), and the link stays a link.
TEST_F(StoreTest, ASaveThatIsALinkIsSavedThroughIt) {
    struct Case {
        const char* what;
        bool targetExists;
        bool relative;
    };
    const Case cases[] = {
        {"absolute link", true, false}, {"relative link", true, true}, {"dangling link", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_);
        // Makes the test's folder again along with the one below it, so even the dangling link
        // points into a folder where a file can be created.
        fs::create_directories(dir_ / "synced");
        const fs::path target = dir_ / "synced" / "real.json";
        if (c.targetExists) writeFile(target.string(), R"({"coin": 500, "level4": 1})");
        // A relative target is taken from the folder the link is in, not from the process's
        // working directory. The store has to follow it the same way.
        fs::create_symlink(c.relative ? fs::path("synced/real.json") : target, path_);

        tk::SettingsStore s(path_);
        EXPECT_EQ(s.getInt("coin"), c.targetExists ? 500 : 0);
        // Two saves, so that the target gets a backup: it holds 501 once 502 is written.
        s.setInt("coin", 501);
        s.setInt("coin", 502);
        EXPECT_TRUE(s.lastWriteOk());
        EXPECT_TRUE(fs::is_symlink(path_));
        // Opens the target by its own name, which shows where the save went without passing
        // through the link.
        EXPECT_EQ(tk::SettingsStore(target.string()).getInt("coin"), 502);
        EXPECT_EQ(tk::SettingsStore(target.string() + ".bak").getInt("coin"), 501);
        EXPECT_EQ(tk::SettingsStore(path_).getInt("level4"), c.targetExists ? 1 : 0);
    }
}

TEST_F(StoreTest, AnOversizedFileIsSetAsideAndTheBackupUsed) {
    struct Case {
        const char* what;
        size_t bytes;
        bool read;
    };
    // The bound itself is still read; one byte more is not.
    const size_t most = tk::SettingsStore::kMaxFileBytes;
    const Case cases[] = {
        {"at the bound", most, true}, {"one byte over", most + 1, false}, {"ten times", 10 * most, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        log_.clear();
        const std::string head = R"({"coin": 7, "pad": ")", tail = "\"}";
        // Fills "pad" until the file has exactly c.bytes bytes. The head has 20 and the tail 2, so
        // the padding is c.bytes - 22.
        const std::string text = head + std::string(c.bytes - head.size() - tail.size(), 'x') + tail;
        writeFile(path_, text);
        writeFile(path_ + ".bak", R"({"coin": 6})");

        tk::SettingsStore s(path_, logInto());
        EXPECT_EQ(s.getInt("coin"), c.read ? 7 : 6);
        EXPECT_EQ(fs::exists(path_ + ".damaged-1"), !c.read);
        EXPECT_EQ(logLinesMentioning("larger than"), c.read ? 0 : 1);
        // In the first case the long pad is still held, so this save is itself about as large as
        // the bound.
        s.setInt("coin", 8);
        EXPECT_TRUE(s.lastWriteOk());
        EXPECT_EQ(tk::SettingsStore(path_).getInt("coin"), 8) << "what is saved reads back";
    }
}

// Changes under a batch reach the disk once, together, when the outermost
// batch ends; a batch that changes nothing writes nothing.
TEST_F(StoreTest, ABatchIsOneSave) {
    tk::SettingsStore s(path_);
    s.setInt("coin", 1);
    // Taken after a first save, so there is a version on disk to compare with and to become the
    // backup.
    const auto before = readFile(path_);
    {
        tk::SettingsStore::Batch outer(s);
        s.setInt("coin", 2);
        {
            // The end of this inner batch must not save, as the outer one is still open. The file
            // is compared after it, and after one more change.
            tk::SettingsStore::Batch inner(s);
            s.setString("onePlay", "false");
        }
        s.setInt("level0", 1);
        EXPECT_EQ(readFile(path_), before) << "nothing written inside a batch";
        EXPECT_EQ(s.getInt("coin"), 2) << "memory has it at once";
    }
    tk::SettingsStore after(path_);
    EXPECT_EQ(after.getInt("coin"), 2);
    EXPECT_EQ(after.getString("onePlay"), "false");
    EXPECT_EQ(after.getInt("level0"), 1);
    // One save for the whole batch moves the version with coin 1 alone into the backup. Had the
    // sets been saved one by one, the backup would hold some of the batch's own changes.
    const tk::SettingsStore backup(path_ + ".bak");
    EXPECT_EQ(backup.getInt("coin"), 1) << "the backup is the version before the batch, nothing in between";
    EXPECT_EQ(backup.entries().size(), 1u);
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    // A save puts a new file in place of the old one, which gives another inode. Comparing the
    // text would not do, since writing the same values again would leave it equal.
    const ino_t inode = st.st_ino;
    {
        tk::SettingsStore::Batch unchanged(s);
        // Sets the value it already has, so the batch ends with nothing changed.
        s.setInt("coin", 2);
    }
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, inode) << "no write for a batch that changed nothing";
}

// A kill between a save's first and last step leaves its temporary; a
// later start removes those old enough to belong to no save under way,
// and only ours.
TEST_F(StoreTest, TemporariesOfKilledSavesAreRemoved) {
    struct Case {
        std::string name;
        int ageSeconds;
        bool removed;
    };
    // A temporary's name ends in a dash and six characters, or in plain ".tmp". The third name has
    // seven, the fourth is new and may belong to a save under way, and the last is another file's.
    const Case cases[] = {
        {"settings.json.tmp-a1B2c3", 600, true},   {"settings.json.tmp", 600, true},
        {"settings.json.tmp-a1B2c3x", 600, false}, {"settings.json.tmp-d4E5f6", 0, false},
        {"other.json.tmp-a1B2c3", 600, false},
    };
    for (const Case& c : cases) {
        writeFile((dir_ / c.name).string(), "{");
        // The times are set by hand, so the test need not wait for a file to grow old.
        const auto when = fs::file_time_type::clock::now() - std::chrono::seconds(c.ageSeconds);
        fs::last_write_time(dir_ / c.name, when);
    }
    // The word "folder" has six letters, so the name has the form of a temporary's, yet a folder
    // is expected to stay.
    fs::create_directory(dir_ / "settings.json.tmp-folder");
    // Opening the store does the clearing; no save has been made when the names are checked.
    tk::SettingsStore s(path_);
    for (const Case& c : cases) EXPECT_EQ(fs::exists(dir_ / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_directory(dir_ / "settings.json.tmp-folder"));
    s.setInt("coin", 1);
    int left = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        const std::string name = entry.path().filename().string();
        // "settings.json.tmp-" has 18 characters, and six more make 24. That leaves out the name
        // with seven at the end, and the folder is left out as no regular file.
        left += entry.is_regular_file() && name.rfind("settings.json.tmp-", 0) == 0 && name.size() == 24;
    }
    // The one counted is the young "d4E5f6". A temporary left by the save just made would bring
    // the count to two.
    EXPECT_EQ(left, 1) << "a save leaves no temporary; the young one stays";
}

}  // namespace
