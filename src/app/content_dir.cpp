/*
 * Picks the content folder by trying candidates in order; the test of a folder is the caller's
 * function, so the choosing itself only handles path text.
 */
#include "app/content_dir.h"

#include <filesystem>
#include <system_error>

namespace tk {

std::string chooseContentDir(const std::string& given, const ContentPlaces& places,
                             const std::function<bool(const std::string& dir)>& holdsContent) {
    if (!given.empty()) return given;
    if (!places.programDir.empty() && !places.besideProgram.empty()) {
        // "/opt/bin" with "../share/" becomes "/opt/share/", then "/opt/share".
        const std::filesystem::path beside =
            (std::filesystem::path(places.programDir) / places.besideProgram).lexically_normal();
        // lexically_normal keeps a trailing separator; the resource paths add their own.
        const std::string dir = beside.has_filename() ? beside.string() : beside.parent_path().string();
        if (holdsContent(dir)) return dir;
    }
    // The last resort is returned without asking holdsContent.
    return places.builtFrom;
}

bool holdsMainScene(const std::string& dir) {
    std::error_code ec;
    // With ec, a failed lookup gives false instead of throwing.
    return std::filesystem::is_regular_file(std::filesystem::path(dir) / "main.json", ec);
}

}  // namespace tk
