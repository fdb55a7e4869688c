// Content reads through SDL_RWops: on Android this is the only way into the
// APK's assets, and on the desktop it is plain file access.
#include <SDL.h>
#include <unistd.h>

#include <cstdio>

#include "platform/sdl/sdl_driver.h"

namespace tk::sdl {

namespace {

size_t readStream(void* source, char* buffer, size_t room) {
    return SDL_RWread(static_cast<SDL_RWops*>(source), buffer, 1, room);
}

class SdlFileReader : public FileReader {
public:
    ContentFile readFile(const std::string& path, ContentKind kind) override {
        ContentFile result;
        SDL_RWops* rw = nullptr;
        const int fd = openContentFile(path, kind, result);
        if (fd >= 0) {
            FILE* file = ::fdopen(fd, "rb");
            if (!file) ::close(fd);
            rw = file ? SDL_RWFromFP(file, SDL_TRUE) : nullptr;
            if (file && !rw) std::fclose(file);
        } else if (result.refusal.empty()) {
            rw = assetStream(path);
        }
        if (!rw) return result;
        result = readBounded(path, kind, readStream, rw);
        SDL_RWclose(rw);
        return result;
    }

private:
    // Inside the APK a file is no file of the file system: SDL finds it.
    // Assets are regular files by construction, and the read is bounded
    // all the same.
    static SDL_RWops* assetStream(const std::string& path) {
#ifdef __ANDROID__
        return SDL_RWFromFile(path.c_str(), "rb");
#else
        (void)path;
        return nullptr;
#endif
    }
};

}  // namespace

std::shared_ptr<FileReader> makeReader() { return std::make_shared<SdlFileReader>(); }

}  // namespace tk::sdl
