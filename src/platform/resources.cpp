/*
 * Finds a file under the content directory from a path without extension, trying the given endings
 * in turn, and returns its bytes through whichever FileReader was handed in.
 */
#include "platform/resources.h"

#include <fstream>
#include <sstream>

#include "platform/log.h"

namespace tk {

// Binary mode keeps line endings as they are on disk. An empty file gives an empty string,
// distinct from the nothing of a failed open.
std::optional<std::string> StdFileReader::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

Resources::Resources(std::shared_ptr<FileReader> reader, std::string contentDir)
    : reader_(std::move(reader)), contentDir_(std::move(contentDir)) {}

std::optional<std::string> Resources::tryLoad(const std::string& resourcePath,
                                              const std::vector<std::string>& extensions,
                                              std::string* foundFile) {
    // Resource paths come from our own content, but never let one climb out.
    if (resourcePath.empty() || resourcePath.find("..") != std::string::npos || resourcePath[0] == '/')
        return std::nullopt;
    // Earlier extensions win: with {".json", ".wav"}, "sounds/click" is tried as click.json first.
    // foundFile is written only on success.
    for (auto& ext : extensions) {
        std::string file = contentDir_ + "/" + resourcePath + ext;
        if (auto data = reader_->readFile(file)) {
            if (foundFile) *foundFile = file;
            return data;
        }
    }
    return std::nullopt;
}

std::optional<std::string> Resources::load(const std::string& resourcePath,
                                           const std::vector<std::string>& extensions,
                                           std::string* foundFile) {
    auto data = tryLoad(resourcePath, extensions, foundFile);
    if (!data) logLine("resource '" + resourcePath + "' not found under " + contentDir_);
    return data;
}

}  // namespace tk
