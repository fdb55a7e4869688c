// Inside platform/sdl/ only. Turning a picture file's bytes into pixels:
// functions that touch nothing but their arguments (and the disk cache,
// which is safe on any thread), so that pictures rasterise on threads of
// their own beside the frame.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

namespace tk::sdl {

// Rasters and parsed pictures let go are handed back to the system at
// once: glibc would keep the freed pages in its heaps for reuse, and the
// process would stay as large as it ever was.
void giveBackFreedMemory();

class RasterCache;

// A surface, or why there is none (SDL's error is the calling thread's).
struct Raster {
    SDL_Surface* surface = nullptr;
    std::string error;
    bool uncached = false;  // only the cache was asked, and had none
    bool prepared = false;  // made ready for its texture (below)
    bool opaque = false;    // once prepared: every pixel fully covers what is below
};

// The pixel formats a texture's surface is turned into, for a picture
// whose every pixel is opaque and for one that is not; unknown: the
// surface is kept as it is.
struct TextureFormats {
    Uint32 opaque = SDL_PIXELFORMAT_UNKNOWN;
    Uint32 seeThrough = SDL_PIXELFORMAT_UNKNOWN;
};

// Finds whether the raster is opaque and turns it into the format for
// that: the work a texture needs of a raster besides the copy, done on the
// raster's own thread rather than on the frame's.
void prepareForTexture(Raster& r, TextureFormats formats);

// rasteriseVia, and then prepareForTexture when `prepare`.
Raster rasteriseForTexture(const std::shared_ptr<RasterCache>& cache, const std::string& data, uint64_t hash, bool svg,
                           int w, int h, bool prepare, TextureFormats formats);

// The picture at w x h pixels (an SVG; 0 x 0 its natural size) or as it is
// (a PNG). A large SVG is rasterised in bands of rows at once, where there
// are threads.
Raster rasterise(const std::string& data, bool svg, int w, int h);

// The SVG at w x h pixels rasterised as `bands` bands of rows, each a task
// of its own (on threads side by side where there are threads): the very
// bytes SDL_image's whole raster has. Its error is SDL_image's when the
// SVG does not parse.
Raster rasteriseInBands(const std::string& data, int w, int h, int bands);

// An SVG at a size is read from the disk cache when kept there, and kept
// there once rasterised. Without the file's bytes, only the cache is asked.
Raster rasteriseVia(const std::shared_ptr<RasterCache>& cache, const std::string& data, uint64_t hash, bool svg, int w,
                    int h);

// The surface in the given pixel format, the old one freed; the surface
// itself when it has that format already, the format is unknown, or
// converting fails.
SDL_Surface* inFormat(SDL_Surface* s, Uint32 format);

bool everyPixelOpaque(SDL_Surface* s);

// An SVG rasterised a band of rows at a time, whenever its owner has the
// time: the raster once done is rasteriseInBands's, to the byte.
class StepwiseRaster {
public:
    // Parses the picture, to be rasterised at w x h; failed() when it is
    // no picture or there is no memory for it.
    StepwiseRaster(const std::string& data, int w, int h);
    ~StepwiseRaster();
    StepwiseRaster(const StepwiseRaster&) = delete;
    StepwiseRaster& operator=(const StepwiseRaster&) = delete;

    bool failed() const { return !surface_; }
    bool done() const { return surface_ && nextRow_ >= surface_->h; }
    // Rasterises the next `rows` rows (fewer at the end); the last band
    // also gives clear pixels the colour of their neighbours. False, and
    // failed(), when out of memory.
    bool rasteriseRows(int rows);
    // The finished raster, the caller's to free.
    SDL_Surface* take();
    int width() const { return surface_ ? surface_->w : 0; }
    int height() const { return surface_ ? surface_->h : 0; }

private:
    struct Parsed;
    std::unique_ptr<Parsed> parsed_;
    float scale_ = 1;
    SDL_Surface* surface_ = nullptr;
    int nextRow_ = 0;
};

}  // namespace tk::sdl
