/*
 * Turns a resource path into the bytes of a file under the content folder, or into the reason it
 * was refused. tryLoad builds one candidate name per extension and hands it to the reader;
 * StdFileReader opens it through openContentFile, then pulls the bytes through readBounded. A
 * result has three outcomes: bytes, a refusal text, or neither when nothing is there, and the
 * extension search goes on only in the last case.
 */
#include "platform/resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/log.h"

namespace tk {

namespace {

// The bounds below are whole multiples of this, so dividing by it for a refusal text loses
// nothing.
constexpr size_t kMegabyte = 1024 * 1024;

std::string refusal(ContentKind kind, const std::string& path, const std::string& why) {
    return std::string(contentKindName(kind)) + " refused: " + path + " (" + why + ")";
}

// Leaves bytes unset, so the result tests false and only the text tells it from a missing file.
ContentFile refused(ContentKind kind, const std::string& path, const std::string& why) {
    ContentFile f;
    f.refusal = refusal(kind, path, why);
    return f;
}

// Why a file with this status is not read; empty when it is.
std::string notReadable(const struct stat& st, ContentKind kind) {
    if (S_ISDIR(st.st_mode)) return "a folder, not a file";
    if (S_ISFIFO(st.st_mode)) return "a FIFO, not a file";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device, not a file";
    if (S_ISSOCK(st.st_mode)) return "a socket, not a file";
    if (!S_ISREG(st.st_mode)) return "not a plain file";
    // A size equal to the bound passes: a sound patch of 1048576 bytes is read, one of 1048577 is
    // refused.
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxContentBytes(kind))
        return "larger than " + std::to_string(maxContentBytes(kind) / kMegabyte) + " MB";
    return "";
}

size_t readDescriptor(void* source, char* buffer, size_t room) {
    const int fd = *static_cast<int*>(source);
    for (;;) {
        const ssize_t n = ::read(fd, buffer, room);
        if (n >= 0) return static_cast<size_t>(n);
        // A signal can interrupt the read before any byte arrives; returning 0 then would tell
        // readBounded that the file had ended.
        if (errno != EINTR) return 0;
    }
}

}  // namespace

size_t maxContentBytes(ContentKind kind) {
    switch (kind) {
        case ContentKind::templateFile:
            return 4 * kMegabyte;
        case ContentKind::catalogue:
        case ContentKind::textTable:
            return 1 * kMegabyte;
        case ContentKind::picture:
            return 4 * kMegabyte;
        case ContentKind::soundPatch:
            return 1 * kMegabyte;
        case ContentKind::soundClip:
            return 16 * kMegabyte;
        case ContentKind::font:
            return 64 * kMegabyte;  // a whole CJK collection is about 30
    }
    // The switch has no default, so a compiler can warn about a kind left out; this covers values
    // outside the enum.
    return kMegabyte;
}

const char* contentKindName(ContentKind kind) {
    switch (kind) {
        case ContentKind::templateFile:
            return "template";
        case ContentKind::catalogue:
            return "level catalogue";
        case ContentKind::textTable:
            return "text table";
        case ContentKind::picture:
            return "picture";
        case ContentKind::soundPatch:
            return "sound patch";
        case ContentKind::soundClip:
            return "sound";
        case ContentKind::font:
            return "font";
    }
    return "content file";
}

int openContentFile(const std::string& path, ContentKind kind, ContentFile& result) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // These two errors mean there is no such file, so the refusal stays empty and tryLoad goes
        // on to the next extension.
        if (errno != ENOENT && errno != ENOTDIR)
            result.refusal = refusal(kind, path, std::string("cannot be opened: ") + std::strerror(errno));
        return -1;
    }
    if (std::string why = notReadable(st, kind); !why.empty()) {
        result.refusal = refusal(kind, path, why);
        return -1;
    }
    // Should it have become a FIFO since, opening it must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Here even a missing file is a refusal, since stat saw it a moment ago.
    if (fd < 0) {
        result.refusal = refusal(kind, path, std::string("cannot be opened: ") + std::strerror(errno));
        return -1;
    }
    // fstat asks about the descriptor, so the answer concerns the very file that will be read,
    // whatever the path names by now.
    std::string why =
        ::fstat(fd, &st) == 0 ? notReadable(st, kind) : std::string("cannot be opened: ") + std::strerror(errno);
    // The text is already built at this point, because close may change errno.
    if (!why.empty()) {
        ::close(fd);
        result.refusal = refusal(kind, path, why);
        return -1;
    }
    // The caller owns the descriptor from here and must close it.
    return fd;
}

ContentFile readBounded(const std::string& path, ContentKind kind,
                        size_t (*read)(void* source, char* buffer, size_t room), void* source) {
    const size_t max = maxContentBytes(kind);
    std::string data;
    char buffer[16384];
    for (;;) {
        const size_t n = read(source, buffer, sizeof buffer);
        if (n == 0) break;
        // data never exceeds max, so the subtraction cannot wrap. With a 1 MB bound, 63 full
        // chunks leave room for 16384 bytes: a 64th full chunk still fits, and one byte more is
        // refused.
        if (n > max - data.size()) return refused(kind, path, "larger than " + std::to_string(max / kMegabyte) + " MB");
        data.append(buffer, n);
    }
    // An empty file ends up here with an empty string set, so it counts as found.
    ContentFile f;
    f.bytes = std::move(data);
    return f;
}

ContentFile StdFileReader::readFile(const std::string& path, ContentKind kind) {
    ContentFile result;
    int fd = openContentFile(path, kind, result);
    if (fd < 0) return result;
    result = readBounded(path, kind, readDescriptor, &fd);
    ::close(fd);
    return result;
}

Resources::Resources(std::shared_ptr<FileReader> reader, std::string contentDir)
    : reader_(std::move(reader)), contentDir_(std::move(contentDir)) {}

// A path that is empty, starts with a slash or holds two dots in a row, even inside a name like
// a..b, is reported as missing without asking the reader. Extensions are appended as they stand,
// so each must bring its own dot.
ContentFile Resources::tryLoad(const std::string& resourcePath, const std::vector<std::string>& extensions,
                               ContentKind kind, std::string* foundFile) {
    // Resource paths come from our own content, but never let one climb out.
    if (resourcePath.empty() || resourcePath.find("..") != std::string::npos || resourcePath[0] == '/') return {};
    for (auto& ext : extensions) {
        std::string file = contentDir_ + "/" + resourcePath + ext;
        ContentFile data = reader_->readFile(file, kind);
        // foundFile names a refused file as well, and is left untouched when nothing is found.
        if (data || !data.refusal.empty()) {
            if (foundFile) *foundFile = file;
            return data;
        }
    }
    return {};
}

std::optional<std::string> Resources::load(const std::string& resourcePath, const std::vector<std::string>& extensions,
                                           ContentKind kind, std::string* foundFile) {
    ContentFile data = tryLoad(resourcePath, extensions, kind, foundFile);
    // The refusal is tested first because a refused file has no bytes either and would be logged
    // as not found.
    if (!data.refusal.empty()) logLine(data.refusal);
    else if (!data) logLine("resource '" + resourcePath + "' not found under " + contentDir_);
    return std::move(data.bytes);
}

}  // namespace tk
