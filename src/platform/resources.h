// Resources by path. A resource path ("Level/Level3", "levelPic/open/5",
// "other/level2_coin", "sounds/click") names a file under content/ without
// its extension. Every content read goes through a FileReader so that the
// Android build can read from inside the APK (SDL_RWops).
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tk {

class FileReader {
public:
    virtual ~FileReader() = default;
    // Whole file as bytes, or nothing when it cannot be opened.
    virtual std::optional<std::string> readFile(const std::string& path) = 0;
};

// Plain std::ifstream reader, for tools and tests only.
class StdFileReader : public FileReader {
public:
    std::optional<std::string> readFile(const std::string& path) override;
};

class Resources {
public:
    Resources(std::shared_ptr<FileReader> reader, std::string contentDir);

    // Tries each extension in order and returns the first file found;
    // logs one line naming the resource path when none is.
    std::optional<std::string> load(const std::string& resourcePath,
                                    const std::vector<std::string>& extensions,
                                    std::string* foundFile = nullptr);
    // The same without the log line (for optional resources).
    std::optional<std::string> tryLoad(const std::string& resourcePath,
                                       const std::vector<std::string>& extensions,
                                       std::string* foundFile = nullptr);
    const std::string& contentDir() const { return contentDir_; }
    FileReader& reader() { return *reader_; }

private:
    std::shared_ptr<FileReader> reader_;
    std::string contentDir_;
};

}  // namespace tk
