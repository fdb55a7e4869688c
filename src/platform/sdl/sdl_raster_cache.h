// Inside platform/sdl/ only. Pictures rasterised before, kept on disk in a
// folder beside the saves, so that a picture is rasterised once on a
// machine rather than once a run: an entry is named by the hash of the
// picture file's bytes and the pixel size, written whole under another
// name and then renamed, and checked (its header and a checksum of its
// bytes) when it is read. Its pixels are run-length coded: the game's
// flat-coloured pictures shrink about ninefold, which keeps a whole tour of
// the levels within the bound (and, in the web edition, within the memory
// its storage is mirrored in). The folder is held to a size, the entries least
// recently used going first. Every fault (a damaged or half-written entry,
// a full disk, a folder that cannot be written) only means the picture is
// rasterised as if there were no cache; it is told once a run through
// takeFaults(), for the main thread to log. Safe to use from several
// threads at once.
#pragma once
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tk::sdl {

// A hash of a picture file's bytes, for naming its rasters.
uint64_t contentHash(const void* data, size_t size);

// A raster's rows as 32-bit words, row by row: a word with the top bit set
// is a run of that many (the low 31 bits) copies of the next word; one
// without it is followed by that many pixels as they are. No token spans
// two rows.
std::vector<uint32_t> runLengthCode(const SDL_Surface* raster);
// Fills the surface (32 bits a pixel) from its code; false, with the pixels
// undefined, unless the code makes up exactly its rows.
bool runLengthDecode(const uint32_t* code, size_t words, SDL_Surface* into);

class RasterCache {
public:
    // How an entry's bytes reach the file: fwrite, unless a test says otherwise.
    using Write = std::function<size_t(const void* data, size_t size, std::FILE* file)>;

    // folder: where the entries live (made when first written); empty: no
    // cache at all.
    explicit RasterCache(std::string folder, uint64_t maxBytes = kDefaultMaxBytes, Write write = {});

    // Enough for every picture of the game at the default window's size
    // a few times over.
    static constexpr uint64_t kDefaultMaxBytes = uint64_t{64} << 20;

    bool enabled() const { return !folder_.empty(); }
    // The raster of the picture whose file hashes to `content`, at w x h,
    // in the pixel format it was kept in; null when there is no whole
    // entry for it (a damaged one is removed).
    SDL_Surface* load(uint64_t content, int w, int h);
    // Whether an entry for it is kept, without reading it.
    bool has(uint64_t content, int w, int h) const;
    // Keeps a raster of the picture; false when it could not be kept.
    bool store(uint64_t content, const SDL_Surface* raster);
    // What the caches of this run did, all together, for a page's tests to
    // read: entries read back, asked for but not kept, kept, not kept for
    // a fault.
    struct Tally {
        unsigned read, missing, kept, refused;
    };
    static Tally runTally();

    // What went wrong since the last call, one line each: a damaged entry
    // every time, a cache that cannot be written once a run.
    std::vector<std::string> takeFaults();

private:
    SDL_Surface* readEntry(uint64_t content, int w, int h);
    bool keep(uint64_t content, const SDL_Surface* raster);
    std::string entryPath(uint64_t content, int w, int h) const;
    bool writeEntry(const std::string& path, uint64_t content, const SDL_Surface* raster);
    void keepWithinBounds(uint64_t added);
    void report(const std::string& line);
    void reportWriteFault(const std::string& line);

    std::string folder_;
    uint64_t maxBytes_;
    Write write_;
    std::mutex boundsMutex_;
    uint64_t knownBytes_ = 0;
    bool sized_ = false;
    std::atomic<unsigned> tempCounter_{0};
    std::atomic<bool> writeFaultReported_{false};
    std::mutex faultsMutex_;
    std::vector<std::string> faults_;
};

}  // namespace tk::sdl
