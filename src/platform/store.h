// The durable settings store: integers and texts by key. Its file is one
// JSON object (key -> integer or text). Every write reaches the disk before
// the call returns, atomically: a temporary file of a name no one else
// holds is written and flushed, the current file becomes the backup, and
// the temporary is renamed over. Changes made under a Batch reach the disk
// together, in one such write.
// A damaged file is set aside (renamed, never overwritten) and the backup
// is used; with both damaged the store starts empty and the log says so.
// Inside a file that is one JSON object each key is read on its own: a value
// of a kind the store does not keep is logged and left out, and a value the
// reader refuses (a number beyond its range, a byte that is not UTF-8) is
// left out as well, with a copy of the file set aside; the other keys stay.
// A save that is a symbolic link is saved through it, to the linked file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <variant>

namespace tk {

class SettingsStore {
public:
    using Value = std::variant<int64_t, std::string>;
    using LogFn = std::function<void(const std::string&)>;

    // A real save is a few kilobytes; a file larger than this is no save of
    // ours, and reading or rewriting it would stall the game.
    static constexpr size_t kMaxFileBytes = 256 * 1024;

    // An empty path keeps the store in memory only.
    explicit SettingsStore(std::string filePath = "", LogFn log = nullptr);

    int getInt(const std::string& key) const;             // absent or text: 0
    std::string getString(const std::string& key) const;  // absent or integer: ""
    bool has(const std::string& key) const;
    void setInt(const std::string& key, int value);
    void setString(const std::string& key, const std::string& value);

    // While a Batch lives, changes stay in memory; when the last open one
    // ends they reach the disk in one write, so a kill leaves the version
    // before them or the one after, never some of each.
    class Batch {
    public:
        explicit Batch(SettingsStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        SettingsStore& store_;
    };

    const std::map<std::string, Value>& entries() const { return values_; }
    // Where the saves go (the linked file when the save is a link); empty
    // when the store is kept in memory only.
    const std::string& filePath() const { return path_; }
    // True when the last write reached the disk (always true in memory).
    bool lastWriteOk() const { return lastWriteOk_; }

private:
    void loadFromDisk(const std::string& home);
    bool loadFile(const std::string& file, const char* role, bool& trouble);
    std::string setAside(const std::string& file, bool keepName) const;
    void changed();
    bool writeToDisk(bool freshBackup = true);
    bool writeTemporary(const std::string& data, std::string& tmp);
    void keepBackup(const std::string& backup);
    void removeStaleTemporaries() const;
    void say(const std::string& line) const;
    void sayOncePerKey(const std::string& key, const std::string& line) const;

    std::string path_;
    LogFn log_;
    std::map<std::string, Value> values_;
    bool lastWriteOk_ = true;
    bool backupWarned_ = false;
    int batchDepth_ = 0;
    bool batchChanged_ = false;
    mutable std::set<std::string> oddReads_;  // keys already reported as read in the wrong kind
};

}  // namespace tk
