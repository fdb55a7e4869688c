// Content reads through SDL_RWops: on Android this is the only way into the
// APK's assets, and on the desktop it is plain file access.
#include <SDL.h>

#include "platform/sdl/sdl_driver.h"

namespace tk::sdl {

namespace {

class SdlFileReader : public FileReader {
public:
    std::optional<std::string> readFile(const std::string& path) override {
        SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
        if (!rw) return std::nullopt;
        std::string data;
        const Sint64 size = SDL_RWsize(rw);
        if (size > 0) data.reserve(static_cast<size_t>(size));
        // Read in chunks rather than trusting the size: some streams do not
        // know theirs.
        char buf[16384];
        while (true) {
            const size_t n = SDL_RWread(rw, buf, 1, sizeof buf);
            if (n == 0) break;
            data.append(buf, n);
        }
        SDL_RWclose(rw);
        return data;
    }
};

}  // namespace

std::shared_ptr<FileReader> makeReader() { return std::make_shared<SdlFileReader>(); }

}  // namespace tk::sdl
