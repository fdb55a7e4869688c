#include "platform/store.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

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

enum class ReadResult { Ok, Missing, Unreadable };

ReadResult readWholeFile(const std::string& path, std::string& out, int& err) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return err == ENOENT ? ReadResult::Missing : ReadResult::Unreadable;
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

// Strict on purpose: anything but an object of integers (int64) and texts
// is a damaged file, because guessing at a half-understood file could
// quietly lose a player's progress the next time it is written.
bool parseStore(const std::string& text, std::map<std::string, SettingsStore::Value>& out) {
    out.clear();
    const Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) return false;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const Json& v = it.value();
        if (v.is_number_unsigned()) {
            const auto u = v.get<uint64_t>();
            if (u > static_cast<uint64_t>(INT64_MAX)) return false;
            out.emplace(it.key(), static_cast<int64_t>(u));
        } else if (v.is_number_integer()) {
            out.emplace(it.key(), v.get<int64_t>());
        } else if (v.is_string()) {
            out.emplace(it.key(), v.get<std::string>());
        } else {
            return false;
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
    if (!path_.empty()) loadFromDisk();
}

int SettingsStore::getInt(const std::string& key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return 0;
    const auto* i = std::get_if<int64_t>(&it->second);
    if (!i) return 0;
    if (*i > INT_MAX) return INT_MAX;
    if (*i < INT_MIN) return INT_MIN;
    return static_cast<int>(*i);
}

std::string SettingsStore::getString(const std::string& key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return "";
    const auto* s = std::get_if<std::string>(&it->second);
    return s ? *s : std::string();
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
    case ReadResult::Ok:
        break;
    }
    std::map<std::string, Value> parsed;
    if (!parseStore(text, parsed)) {
        setAside(file);
        return false;
    }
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

bool SettingsStore::writeToDisk() {
    if (path_.empty()) return true;
    const std::string tmp = path_ + ".tmp";
    const std::string backup = path_ + ".bak";
    const std::string data = serialise(values_);

    auto fail = [&](const char* step, int err) {
        say("settings: could not save " + path_ + " (" + step + "): " + errnoText(err));
        return false;
    };

    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return fail("create temporary file", errno);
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

    if (exists(path_)) {
        // Only while the current file is intact may the old backup go.
        if (::unlink(backup.c_str()) != 0 && errno != ENOENT) {
            const int err = errno;
            ::unlink(tmp.c_str());
            return fail("remove old backup", err);
        }
        if (::link(path_.c_str(), backup.c_str()) != 0 &&
            ::rename(path_.c_str(), backup.c_str()) != 0) {
            const int err = errno;
            ::unlink(tmp.c_str());
            return fail("keep backup", err);
        }
    }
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
