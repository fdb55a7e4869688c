#include "platform/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "platform/store_read.h"

// How a write survives being killed at any instant:
//
//   1. the whole map goes to a fresh temporary <path>.tmp-XXXXXX (a name
//      made unique by mkstemp, so nothing left under any name can stop a
//      save), which is flushed and fsynced;
//   2. if <path> exists, <path>.bak is replaced by a hard link to it, so
//      both names hold the current version (we never leave a moment where
//      <path> is missing: the old backup is dropped only while <path> is
//      intact, and the link is made before anything touches <path>);
//   3. the temporary is renamed over <path> (atomic), then the directory
//      is fsynced so the new names reach the disk too.
//
// So <path> always names a complete file, the last or the previous
// version, and <path>.bak the one before it. The loader only needs to try
// <path>, then <path>.bak. Where hard links are refused (some Android
// external storage), step 2 falls back to renaming <path> to <path>.bak;
// for a moment only the backup exists, and the loader takes it. A kill
// between steps 1 and 3 leaves a temporary behind; a later start removes
// it once it is old enough to belong to no save in progress.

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

std::string baseNameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The name a symbolic link leads to, link after link; the path itself when
// it is no link (or the links go round in a loop).
std::string followLinks(const std::string& path) {
    std::string p = path;
    for (int hop = 0; hop < 32; ++hop) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(p.c_str(), buf, sizeof buf);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return p;
        const std::string target(buf, static_cast<size_t>(n));
        p = target[0] == '/' ? target : directoryOf(p) + "/" + target;
    }
    return p;
}

// Whether saves can go to `target`, which `named` leads to: a file, or no
// file yet. A FIFO or socket under our own name holds nothing and the save
// replaces it; a folder, a device, or anything a link leads to that is not
// a file is left alone. A name that cannot be looked at is tried, and the
// save says what stops it.
bool canSaveAt(const std::string& named, const std::string& target) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) return true;
    if (S_ISREG(st.st_mode)) return true;
    return (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) && named == target;
}

enum class ReadResult { Ok, Missing, Unreadable, NotAFile, TooLarge };

ReadResult readOpenFile(int fd, std::string& out, int& err) {
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<size_t>(n));
            if (out.size() > SettingsStore::kMaxFileBytes) return ReadResult::TooLarge;
        } else if (n == 0) {
            return ReadResult::Ok;
        } else if (errno != EINTR) {
            err = errno;
            return ReadResult::Unreadable;
        }
    }
}

ReadResult readWholeFile(const std::string& path, std::string& out, int& err) {
    out.clear();
    // Only a regular file is opened: opening a FIFO could hang the start.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        err = errno;
        return err == ENOENT ? ReadResult::Missing : ReadResult::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) return ReadResult::NotAFile;
    if (static_cast<uint64_t>(st.st_size) > SettingsStore::kMaxFileBytes) return ReadResult::TooLarge;
    // Non-blocking all the same, should the name change hands meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        err = errno;
        return err == ENOENT ? ReadResult::Missing : ReadResult::Unreadable;
    }
    ReadResult r = ReadResult::NotAFile;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) r = readOpenFile(fd, out, err);
    ::close(fd);
    return r;
}

std::string serialise(const std::map<std::string, SettingsStore::Value>& values, bool compact) {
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
    return doc.dump(compact ? -1 : 2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// The file's text: laid out for a person to read, or packed when only that
// keeps it within the size the loader accepts.
std::string fileText(const std::map<std::string, SettingsStore::Value>& values) {
    std::string text = serialise(values, false);
    if (text.size() > SettingsStore::kMaxFileBytes) text = serialise(values, true);
    return text;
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

// The mode a new version gets: the current file's, so that a save through
// a link keeps what its owner set; 0644 for the first.
mode_t fileMode(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    return 0644;
}

// A temporary left by a kill: <base>.tmp-XXXXXX, or the fixed <base>.tmp
// that earlier versions wrote.
bool isOurTemporary(const std::string& name, const std::string& base) {
    const std::string fixed = base + ".tmp";
    if (name == fixed) return true;
    return name.size() == fixed.size() + 7 && name.compare(0, fixed.size() + 1, fixed + "-") == 0;
}

}  // namespace

SettingsStore::SettingsStore(std::string filePath, LogFn log) : log_(std::move(log)) {
    if (filePath.empty()) return;
    const std::string target = followLinks(filePath);
    if (canSaveAt(filePath, target)) {
        path_ = target;
        loadFromDisk(target);
        removeStaleTemporaries();
        return;
    }
    // A folder, a device or the like under the save's name: the backup
    // beside it still holds the progress; saves have nowhere to go.
    loadFromDisk(filePath);
    say("settings: " + filePath + " is not a file; progress is kept in memory only");
}

SettingsStore::Batch::Batch(SettingsStore& store) : store_(store) { ++store_.batchDepth_; }

SettingsStore::Batch::~Batch() {
    if (--store_.batchDepth_ > 0 || !store_.batchChanged_) return;
    store_.batchChanged_ = false;
    store_.lastWriteOk_ = store_.writeToDisk();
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
    changed();
}

void SettingsStore::setString(const std::string& key, const std::string& value) {
    if (lastWriteOk_ && holds<std::string>(values_, key, value)) return;
    values_[key] = value;
    changed();
}

void SettingsStore::changed() {
    if (batchDepth_ > 0) {
        batchChanged_ = true;
        return;
    }
    lastWriteOk_ = writeToDisk();
}

void SettingsStore::say(const std::string& line) const {
    if (log_) log_(line);
}

// Gives a damaged file the first free <file>.damaged-N. link() refuses an
// existing name, so an earlier damaged copy is never overwritten. With
// keepName the file stays under its own name too, until a repaired version
// replaces it; otherwise the name goes. A kill between link and unlink
// leaves both names on one file: the next load finds that copy already
// made and only drops the old name. Returns the copy's name, "" if none.
std::string SettingsStore::setAside(const std::string& file, bool keepName) const {
    struct stat self {};
    const bool haveSelf = ::stat(file.c_str(), &self) == 0;
    for (int n = 1; n < 10000; ++n) {
        const std::string aside = file + ".damaged-" + std::to_string(n);
        struct stat other {};
        const bool known = ::stat(aside.c_str(), &other) == 0;
        if ((haveSelf && known && other.st_dev == self.st_dev && other.st_ino == self.st_ino) ||
            (!known && ::link(file.c_str(), aside.c_str()) == 0)) {
            if (!keepName) ::unlink(file.c_str());
            return aside;
        }
        if (known || errno == EEXIST) continue;
        // No hard links here: rename, having checked the name is free.
        if (::rename(file.c_str(), aside.c_str()) == 0) return aside;
        say("settings: " + file + " is damaged and could not be set aside: " + errnoText(errno));
        return "";
    }
    say("settings: " + file + " is damaged; too many damaged copies to set it aside");
    return "";
}

// Reads one candidate file. Returns true when it held a store; `trouble`
// is set when something was there but could not serve.
bool SettingsStore::loadFile(const std::string& file, const char* role, bool& trouble) {
    std::string text;
    int err = 0;
    const ReadResult read = readWholeFile(file, text, err);
    if (read != ReadResult::Ok && read != ReadResult::Missing) trouble = true;
    switch (read) {
        case ReadResult::Missing:
            return false;
        case ReadResult::Unreadable:
            say(std::string("settings: cannot read ") + role + " " + file + ": " + errnoText(err));
            return false;
        case ReadResult::NotAFile:
            say(std::string("settings: ") + role + " " + file + " is not a regular file; not read");
            return false;
        case ReadResult::TooLarge: {
            const std::string aside = setAside(file, false);
            say(std::string("settings: ") + role + " " + file + " is larger than " + std::to_string(kMaxFileBytes) +
                " bytes, more than any save holds" + (aside.empty() ? "" : "; set aside as " + aside));
            return false;
        }
        case ReadResult::Ok:
            break;
    }
    StoreText parsed = readStoreText(text);
    if (!parsed.object) {
        trouble = true;
        const std::string aside = setAside(file, false);
        if (!aside.empty()) say("settings: " + file + " is damaged; set aside as " + aside);
        return false;
    }
    for (const std::string& why : parsed.leftOut)
        say("settings: " + file + ": " + why + "; left out, the other keys are kept");
    values_ = std::move(parsed.values);
    if (parsed.damaged) {
        // The copy keeps what was left out; the file gets what was read.
        const std::string aside = setAside(file, true);
        if (!aside.empty()) say("settings: " + file + " is damaged; a copy is set aside as " + aside);
        if (!path_.empty()) lastWriteOk_ = writeToDisk(/*freshBackup=*/false);
    }
    return true;
}

// A missing file and backup are a first run, which is no news; a file
// that was there and could not serve is.
void SettingsStore::loadFromDisk(const std::string& home) {
    values_.clear();
    bool trouble = false;
    if (loadFile(home, "settings file", trouble)) return;
    const std::string backup = home + ".bak";
    if (loadFile(backup, "backup", trouble)) {
        say("settings: using backup " + backup);
        return;
    }
    values_.clear();
    if (trouble) say("settings: no usable " + home + " or " + backup + "; starting with empty settings");
}

// Temporaries of saves that a kill cut short. One younger than a minute may
// belong to another run writing this very store, and is left to it.
void SettingsStore::removeStaleTemporaries() const {
    const std::string dir = directoryOf(path_), base = baseNameOf(path_);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    const time_t now = std::time(nullptr);
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(d)) {
        if (!isOurTemporary(entry->d_name, base)) continue;
        const std::string file = dir + "/" + entry->d_name;
        struct stat st {};
        if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime > 60) stale.push_back(file);
    }
    ::closedir(d);
    for (const std::string& file : stale) ::unlink(file.c_str());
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
    say("settings: could not " + std::string(step) + " " + backup + ": " + errnoText(err) + "; saving " + path_ +
        " without a fresh backup");
}

// Writes data to a new temporary beside the file and syncs it; on failure
// says why and leaves no temporary.
bool SettingsStore::writeTemporary(const std::string& data, std::string& tmp) {
    auto fail = [&](const char* step, int err) {
        if (!tmp.empty()) ::unlink(tmp.c_str());
        say("settings: could not save " + path_ + " (" + step + "): " + errnoText(err));
        return false;
    };
    std::string name = path_ + ".tmp-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return fail("create temporary file", errno);
    tmp = name;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fchmod(fd, fileMode(path_));
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        const int err = errno;
        ::close(fd);
        return fail("create temporary file", err);
    }
    if (!writeAll(f, data) || std::fflush(f) != 0 || ::fsync(::fileno(f)) != 0) {
        const int err = errno;
        std::fclose(f);
        return fail("write temporary file", err);
    }
    if (std::fclose(f) != 0) return fail("close temporary file", errno);
    return true;
}

bool SettingsStore::writeToDisk(bool freshBackup) {
    if (path_.empty()) return true;
    const std::string data = fileText(values_);
    if (data.size() > kMaxFileBytes) {
        say("settings: " + path_ + " would grow past " + std::to_string(kMaxFileBytes) +
            " bytes, more than the store reads back; not saved");
        return false;
    }
    std::string tmp;
    if (!writeTemporary(data, tmp)) return false;
    if (freshBackup && isRegularFile(path_)) keepBackup(path_ + ".bak");
    if (::rename(tmp.c_str(), path_.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        say("settings: could not save " + path_ + " (replace settings file): " + errnoText(err));
        return false;
    }
    int err = 0;
    if (!fsyncDirectory(directoryOf(path_), err)) {
        say("settings: could not save " + path_ + " (sync directory): " + errnoText(err));
        return false;
    }
    return true;
}

}  // namespace tk
