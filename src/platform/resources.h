// Resources by path. A resource path ("Level/Level3", "levelPic/open/5",
// "other/level2_coin", "sounds/click") names a file under content/ without
// its extension. Every content read goes through a FileReader so that the
// Android build can read from inside the APK (SDL_RWops).
#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tk {

// What a content file is, for the bound on its size: each is many times
// the largest of ours, and a file past it is refused unread, so that a
// device or a runaway file cannot fill the memory.
enum class ContentKind { templateFile, catalogue, textTable, picture, soundPatch, soundClip, font };
size_t maxContentBytes(ContentKind kind);
// "template", "level catalogue", ... for log lines.
const char* contentKindName(ContentKind kind);

// A content file read whole, or why not.
struct ContentFile {
    std::optional<std::string> bytes;
    // Set when something is there but was not read: one log line naming it
    // ("font refused: x.ttf (a folder, not a file)"). Empty with no bytes:
    // there is nothing there, and the caller may try another name.
    std::string refusal;

    explicit operator bool() const { return bytes.has_value(); }
    std::string& operator*() { return *bytes; }
    const std::string& operator*() const { return *bytes; }
    std::string* operator->() { return &*bytes; }
    const std::string* operator->() const { return &*bytes; }
};

class FileReader {
public:
    virtual ~FileReader() = default;
    // The whole file when it is a regular file (or a link to one) within
    // the kind's bound. Folders, devices and FIFOs are refused before they
    // are opened, so a read never blocks.
    virtual ContentFile readFile(const std::string& path, ContentKind kind) = 0;
};

// Plain POSIX reader, for tools and tests only.
class StdFileReader : public FileReader {
public:
    ContentFile readFile(const std::string& path, ContentKind kind) override;
};

// The checks every reader makes, shared so that they are the same
// everywhere. Opens the file without blocking when stat finds a regular
// file within the bound, and checks the opened file again (it may have
// been swapped meanwhile). Returns the descriptor, or -1 with the
// refusal in result (none when there is no file at all).
int openContentFile(const std::string& path, ContentKind kind, ContentFile& result);
// Reads through `read` (bytes into the buffer, 0 at the end) to the end,
// refusing the file once it passes the kind's bound: a file can grow
// after stat saw its size, and some report none.
ContentFile readBounded(const std::string& path, ContentKind kind,
                        size_t (*read)(void* source, char* buffer, size_t room), void* source);

class Resources {
public:
    Resources(std::shared_ptr<FileReader> reader, std::string contentDir);

    // Tries each extension in order and returns the first file found; a
    // file that is there but refused ends the search with its refusal.
    // Logs one line naming the resource path when none is found, or the
    // refusal.
    std::optional<std::string> load(const std::string& resourcePath, const std::vector<std::string>& extensions,
                                    ContentKind kind, std::string* foundFile = nullptr);
    // The same without the log line (for optional resources).
    ContentFile tryLoad(const std::string& resourcePath, const std::vector<std::string>& extensions, ContentKind kind,
                        std::string* foundFile = nullptr);
    const std::string& contentDir() const { return contentDir_; }
    FileReader& reader() { return *reader_; }

private:
    std::shared_ptr<FileReader> reader_;
    std::string contentDir_;
};

}  // namespace tk
