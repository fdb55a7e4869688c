#include "platform/store.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

// How a write survives being killed at any instant:
//
//   1. the whole map goes to <path>.tmp, which is flushed and fsynced;
//   2. if <path> exists, <path>.bak is replaced by a hard link to it, so
//      both names hold the current version (we never leave a moment where
//      <path> is missing: the old backup is dropped only while <path> is
//      intact, and the link is made before anything touches <path>);
//   3. <path>.tmp is renamed over <path> (atomic), then the directory is
//      fsynced so the new names reach the disk too.
//
// So <path> always names a complete file, the last or the previous
// version, and <path>.bak the one before it. The loader only needs to try
// <path>, then <path>.bak. Where hard links are refused (some Android
// external storage), step 2 falls back to renaming <path> to <path>.bak;
// for a moment only the backup exists, and the loader takes it.

namespace tk {

namespace {

using Json = nlohmann::json;

std::string errnoText(int err) { return std::strerror(err); }

std::string directoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

enum class ReadResult { Ok, Missing, Unreadable, NotAFile };

ReadResult readWholeFile(const std::string& path, std::string& out, int& err) {
    out.clear();
    // Non-blocking, so that a FIFO put in the file's place cannot hang the
    // start; anything but a regular file is refused before it is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        err = errno;
        return err == ENOENT ? ReadResult::Missing : ReadResult::Unreadable;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadResult::NotAFile;
    }
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            err = errno;
            ::close(fd);
            return ReadResult::Unreadable;
        }
    }
    ::close(fd);
    return ReadResult::Ok;
}

// What a JSON value is, for a log line about a key we cannot take.
std::string kindOf(const Json& v) {
    if (v.is_number_unsigned()) return "a number beyond a 64-bit integer";
    if (v.is_number_float()) return "a number with a fraction";
    if (v.is_boolean()) return "true or false";
    if (v.is_null()) return "null";
    if (v.is_array()) return "a list";
    if (v.is_object()) return "an object";
    return "a value of another kind";
}

// A file that is not one JSON object is damaged as a whole. Inside the
// object each key stands on its own: integers (int64) and texts are taken,
// any other value is named in the log and left out, so one odd value
// never costs the player the rest of the progress.
bool parseStore(const std::string& text, std::map<std::string, SettingsStore::Value>& out,
                std::vector<std::string>& skipped) {
    out.clear();
    skipped.clear();
    const Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) return false;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const Json& v = it.value();
        if (v.is_number_unsigned() && v.get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX)) {
            out.emplace(it.key(), static_cast<int64_t>(v.get<uint64_t>()));
        } else if (v.is_number_integer() && !v.is_number_unsigned()) {
            out.emplace(it.key(), v.get<int64_t>());
        } else if (v.is_string()) {
            out.emplace(it.key(), v.get<std::string>());
        } else {
            skipped.push_back("'" + it.key() + "' holds " + kindOf(v));
        }
    }
    return true;
}

std::string serialise(const std::map<std::string, SettingsStore::Value>& values) {
    Json doc = Json::object();
    for (const auto& [key, value] : values) {
        if (const auto* i = std::get_if<int64_t>(&value)) {
            doc[key] = *i;
        } else {
            doc[key] = std::get<std::string>(value);
        }
    }
    // Invalid UTF-8 in a key or text would make dump() throw; replacing the
    // bad bytes keeps the file valid JSON and the rest of the settings safe.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Whether key already holds value, as a T.
template <class T, class V>
bool holds(const std::map<std::string, SettingsStore::Value>& values, const std::string& key, const V& value) {
    const auto it = values.find(key);
    if (it == values.end()) return false;
    const auto* held = std::get_if<T>(&it->second);
    return held && *held == value;
}

bool writeAll(std::FILE* f, const std::string& data) {
    return std::fwrite(data.data(), 1, data.size(), f) == data.size();
}

bool fsyncDirectory(const std::string& dir, int& err) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok) err = errno;
    ::close(fd);
    return ok;
}

}  // namespace

SettingsStore::SettingsStore(std::string filePath, LogFn log)
    : path_(std::move(filePath)), log_(std::move(log)) {
    if (path_.empty()) return;
    // A directory or a FIFO under the store's name would block the start or
    // swallow every save: such a path is refused and the run keeps its
    // progress in memory.
    struct stat st {};
    if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        say("settings: " + path_ + " is not a regular file; progress is kept in memory only");
        path_.clear();
        return;
    }
    loadFromDisk();
}

int SettingsStore::getInt(const std::string& key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return 0;
    const auto* i = std::get_if<int64_t>(&it->second);
    if (!i) {
        sayOncePerKey(key, "settings: '" + key + "' holds a text where an integer is read; read as 0");
        return 0;
    }
    if (*i > INT_MAX || *i < INT_MIN) {
        sayOncePerKey(key, "settings: '" + key + "' holds " + std::to_string(*i) +
                               ", beyond a 32-bit integer; read as the nearest one");
        return *i > INT_MAX ? INT_MAX : INT_MIN;
    }
    return static_cast<int>(*i);
}

std::string SettingsStore::getString(const std::string& key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return "";
    const auto* s = std::get_if<std::string>(&it->second);
    if (!s) sayOncePerKey(key, "settings: '" + key + "' holds an integer where a text is read; read as empty");
    return s ? *s : std::string();
}

void SettingsStore::sayOncePerKey(const std::string& key, const std::string& line) const {
    if (oddReads_.insert(key).second) say(line);
}

bool SettingsStore::has(const std::string& key) const { return values_.count(key) != 0; }

void SettingsStore::setInt(const std::string& key, int value) {
    // A failed earlier write left the disk behind memory: write again
    // even when this value is unchanged.
    if (lastWriteOk_ && holds<int64_t>(values_, key, value)) return;
    values_[key] = static_cast<int64_t>(value);
    lastWriteOk_ = writeToDisk();
}

void SettingsStore::setString(const std::string& key, const std::string& value) {
    if (lastWriteOk_ && holds<std::string>(values_, key, value)) return;
    values_[key] = value;
    lastWriteOk_ = writeToDisk();
}

void SettingsStore::say(const std::string& line) const {
    if (log_) log_(line);
}

// Moves a damaged file to the first free <file>.damaged-N. link() refuses
// an existing name, so an earlier damaged copy is never overwritten. A
// kill between link and unlink leaves both names on one file: the next
// load finds that copy already made and only drops the old name.
void SettingsStore::setAside(const std::string& file) const {
    struct stat self {};
    const bool haveSelf = ::stat(file.c_str(), &self) == 0;
    auto reportAside = [&](const std::string& aside) {
        say("settings: " + file + " is damaged; set aside as " + aside);
    };
    for (int n = 1; n < 10000; ++n) {
        const std::string aside = file + ".damaged-" + std::to_string(n);
        struct stat other {};
        if ((haveSelf && ::stat(aside.c_str(), &other) == 0 && other.st_dev == self.st_dev &&
             other.st_ino == self.st_ino) ||
            ::link(file.c_str(), aside.c_str()) == 0) {
            ::unlink(file.c_str());
            reportAside(aside);
            return;
        }
        if (errno == EEXIST || exists(aside)) continue;
        // No hard links here: rename, having checked the name is free.
        if (::rename(file.c_str(), aside.c_str()) == 0) {
            reportAside(aside);
            return;
        }
        say("settings: " + file + " is damaged and could not be set aside: " +
            errnoText(errno));
        return;
    }
    say("settings: " + file + " is damaged; too many damaged copies to set it aside");
}

// Reads one candidate file. Returns true when it held a valid store.
bool SettingsStore::loadFile(const std::string& file, const char* role) {
    std::string text;
    int err = 0;
    switch (readWholeFile(file, text, err)) {
    case ReadResult::Missing:
        return false;
    case ReadResult::Unreadable:
        say(std::string("settings: cannot read ") + role + " " + file + ": " + errnoText(err));
        return false;
    case ReadResult::NotAFile:
        say(std::string("settings: ") + role + " " + file + " is not a regular file; not read");
        return false;
    case ReadResult::Ok:
        break;
    }
    std::map<std::string, Value> parsed;
    std::vector<std::string> skipped;
    if (!parseStore(text, parsed, skipped)) {
        setAside(file);
        return false;
    }
    for (const std::string& why : skipped) say("settings: " + file + ": " + why + "; left out, the other keys are kept");
    values_ = std::move(parsed);
    return true;
}

void SettingsStore::loadFromDisk() {
    values_.clear();
    if (loadFile(path_, "settings file")) return;
    const std::string backup = path_ + ".bak";
    if (loadFile(backup, "backup")) {
        say("settings: using backup " + backup);
        return;
    }
    values_.clear();
    say("settings: no usable " + path_ + " or " + backup + "; starting with empty settings");
}

// Makes <path>.bak name the current file. When that cannot be done (an old
// backup that will not go), the save still goes ahead without a fresh
// backup: a new version unwritten would leave memory and disk apart, which
// is worse than an older backup. Said once until a backup works again.
void SettingsStore::keepBackup(const std::string& backup) {
    const char* step = nullptr;
    int err = 0;
    // Only while the current file is intact may the old backup go.
    if (::unlink(backup.c_str()) != 0 && errno != ENOENT) {
        err = errno;
        step = "remove old backup";
    } else if (::link(path_.c_str(), backup.c_str()) != 0 && ::rename(path_.c_str(), backup.c_str()) != 0) {
        err = errno;
        step = "keep backup";
    }
    if (!step) {
        backupWarned_ = false;
        return;
    }
    if (backupWarned_) return;
    backupWarned_ = true;
    say("settings: could not " + std::string(step) + " " + backup + ": " + errnoText(err) +
        "; saving " + path_ + " without a fresh backup");
}

bool SettingsStore::writeToDisk() {
    if (path_.empty()) return true;
    const std::string tmp = path_ + ".tmp";
    const std::string backup = path_ + ".bak";
    const std::string data = serialise(values_);

    auto fail = [&](const char* step, int err) {
        say("settings: could not save " + path_ + " (" + step + "): " + errnoText(err));
        return false;
    };

    // The temporary is ours alone: whatever stands under its name goes, and
    // it is created afresh (a FIFO left there could block the open).
    ::unlink(tmp.c_str());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return fail("create temporary file", errno);
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        const int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail("create temporary file", err);
    }
    if (!writeAll(f, data) || std::fflush(f) != 0 || ::fsync(::fileno(f)) != 0) {
        const int err = errno;
        std::fclose(f);
        ::unlink(tmp.c_str());
        return fail("write temporary file", err);
    }
    if (std::fclose(f) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return fail("close temporary file", err);
    }

    if (exists(path_)) keepBackup(backup);
    if (::rename(tmp.c_str(), path_.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return fail("replace settings file", err);
    }
    int err = 0;
    if (!fsyncDirectory(directoryOf(path_), err)) return fail("sync directory", err);
    return true;
}

}  // namespace tk
