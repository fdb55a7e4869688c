// The durable settings store: integers and texts by key. Its file is one
// JSON object (key -> integer or text). Every write reaches the disk before
// the call returns, atomically: a temporary file is written and flushed,
// the current file becomes the backup, and the temporary is renamed over.
// A damaged file is set aside (renamed, never overwritten) and the backup
// is used; with both damaged the store starts empty and the log says so.
// Inside a sound file each key is read on its own: a value of a kind the
// store does not keep is logged and left out, the other keys stay.
#pragma once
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

    // An empty path keeps the store in memory only.
    explicit SettingsStore(std::string filePath = "", LogFn log = nullptr);

    int getInt(const std::string& key) const;            // absent or text: 0
    std::string getString(const std::string& key) const; // absent or integer: ""
    bool has(const std::string& key) const;
    void setInt(const std::string& key, int value);
    void setString(const std::string& key, const std::string& value);

    const std::map<std::string, Value>& entries() const { return values_; }
    const std::string& filePath() const { return path_; }
    // True when the last write reached the disk (always true in memory).
    bool lastWriteOk() const { return lastWriteOk_; }

private:
    void loadFromDisk();
    bool loadFile(const std::string& file, const char* role);
    void setAside(const std::string& file) const;
    bool writeToDisk();
    void keepBackup(const std::string& backup);
    void say(const std::string& line) const;
    void sayOncePerKey(const std::string& key, const std::string& line) const;

    std::string path_;
    LogFn log_;
    std::map<std::string, Value> values_;
    bool lastWriteOk_ = true;
    bool backupWarned_ = false;
    mutable std::set<std::string> oddReads_;  // keys already reported as read in the wrong kind
};

}  // namespace tk
