#include "platform/sdl/sdl_rasteriser.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <SDL_image.h>

#include <algorithm>
#include <future>
#include <vector>

#include "nanosvg_bands.h"
#include "platform/sdl/sdl_raster_cache.h"
#include "platform/tasks.h"

namespace tk::sdl {

void giveBackFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

namespace {

// A picture of fewer pixels than a quarter of the canvas rasterises
// quickly enough whole; a larger one (a screen's background above all,
// the longest job of a level's load) is cut in bands of about this many
// rows, at most kMaxBands: each band flattens again every shape that
// reaches its rows, and steps the edges of those above it. A canvas's
// background takes about 5% more work in 9 bands than whole, and a fifth
// less time than in 6; more bands than that would cost more than they
// save on a machine of few cores.
constexpr int kBandMinPixels = 960 * 540 / 4;
constexpr int kBandRows = 60;
constexpr int kMaxBands = 9;

int bandsFor(int w, int h) {
    // Without threads the bands would only run one after the other.
    if (!kTasksHaveThreads || w * h < kBandMinPixels) return 1;
    return std::clamp(h / kBandRows, 1, kMaxBands);
}

Raster rasteriseWhole(const std::string& data, bool svg, int w, int h) {
    Raster r;
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    if (rw && !svg) {
        r.surface = IMG_LoadTyped_RW(rw, 1, "PNG");
    } else if (rw) {  // the SVG loaders leave the stream open
        r.surface = w > 0 && h > 0 ? IMG_LoadSizedSVG_RW(rw, w, h) : IMG_LoadSVG_RW(rw);
        SDL_RWclose(rw);
    }
    if (!r.surface) r.error = IMG_GetError();
    return r;
}

// The parsed picture, let go with its owner.
struct ParsedSvg {
    NSVGimage* image = nullptr;
    explicit ParsedSvg(std::string text) : image(tricksSvgParse(text.data())) {}
    ~ParsedSvg() {
        if (image) tricksSvgDelete(image);
    }
    ParsedSvg(const ParsedSvg&) = delete;
    ParsedSvg& operator=(const ParsedSvg&) = delete;
};

// The scale and surface SDL_image chooses for the picture at w x h: the
// whole picture inside, its proportions kept.
SDL_Surface* surfaceFor(const NSVGimage* image, int w, int h, float& scale) {
    const float scaleX = static_cast<float>(w) / tricksSvgWidth(image);
    const float scaleY = static_cast<float>(h) / tricksSvgHeight(image);
    scale = SDL_min(scaleX, scaleY);
    return SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(SDL_ceilf(tricksSvgWidth(image) * scale)),
                                          static_cast<int>(SDL_ceilf(tricksSvgHeight(image) * scale)), 32,
                                          SDL_PIXELFORMAT_RGBA32);
}

// Every band writes its own rows of the one surface; the fringes, which
// look across the bands' edges, wait for them all.
bool rasteriseBands(const NSVGimage* image, float scale, SDL_Surface* s, int bands) {
    auto* pixels = static_cast<unsigned char*>(s->pixels);
    std::vector<std::future<int>> jobs;
    for (int b = 0; b < bands; ++b)
        jobs.push_back(startTask(tricksSvgRasteriseRows, image, scale, pixels, s->w, s->h, s->pitch, s->h * b / bands,
                                 s->h * (b + 1) / bands));
    bool ok = true;
    for (auto& job : jobs) ok = job.get() != 0 && ok;
    if (ok) tricksSvgDefringe(pixels, s->w, s->h, s->pitch);
    return ok;
}

}  // namespace

Raster rasteriseInBands(const std::string& data, int w, int h, int bands) {
    const ParsedSvg svg(data);
    if (svg.image && tricksSvgWidth(svg.image) > 0 && tricksSvgHeight(svg.image) > 0) {
        float scale = 1;
        if (SDL_Surface* s = surfaceFor(svg.image, w, h, scale)) {
            if (rasteriseBands(svg.image, scale, s, std::max(1, bands))) return Raster{s, {}, false};
            SDL_FreeSurface(s);
        }
    }
    // Out of memory, or not a picture: SDL_image says which.
    return rasteriseWhole(data, true, w, h);
}

Raster rasterise(const std::string& data, bool svg, int w, int h) {
    if (svg && w > 0 && h > 0 && bandsFor(w, h) > 1) return rasteriseInBands(data, w, h, bandsFor(w, h));
    return rasteriseWhole(data, svg, w, h);
}

Raster rasteriseVia(const std::shared_ptr<RasterCache>& cache, const std::string& data, uint64_t hash, bool svg, int w,
                    int h) {
    const bool cached = svg && w > 0 && h > 0 && cache->enabled();
    if (cached)
        if (SDL_Surface* s = cache->load(hash, w, h)) return Raster{s, {}, false};
    if (data.empty()) return Raster{nullptr, {}, true};
    Raster r = rasterise(data, svg, w, h);
    if (cached && r.surface) cache->store(hash, r.surface);
    return r;
}

void prepareForTexture(Raster& r, TextureFormats formats) {
    if (!r.surface || r.prepared) return;
    r.opaque = everyPixelOpaque(r.surface);
    r.surface = inFormat(r.surface, r.opaque ? formats.opaque : formats.seeThrough);
    r.prepared = true;
}

Raster rasteriseForTexture(const std::shared_ptr<RasterCache>& cache, const std::string& data, uint64_t hash, bool svg,
                           int w, int h, bool prepare, TextureFormats formats) {
    Raster r = rasteriseVia(cache, data, hash, svg, w, h);
    if (prepare) prepareForTexture(r, formats);
    return r;
}

// The software renderer copies an opaque picture (blending off) in one
// memcpy a row when it is in the target's own format (the window's has no
// alpha), and pixel by pixel otherwise; it blends a picture with the red
// and blue of the target where they are (rasterised SVGs have them the
// other way round) without swapping them pixel by pixel.
SDL_Surface* inFormat(SDL_Surface* s, Uint32 format) {
    if (format == SDL_PIXELFORMAT_UNKNOWN || s->format->format == format) return s;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, format, 0);
    if (!converted) return s;
    SDL_FreeSurface(s);
    return converted;
}

bool everyPixelOpaque(SDL_Surface* s) {
    if (!s->format->Amask) return true;
    if (s->format->BytesPerPixel != 4 || SDL_LockSurface(s) != 0) return false;
    const Uint32 amask = s->format->Amask;
    bool opaque = true;
    for (int y = 0; y < s->h && opaque; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & amask) != amask) {
                opaque = false;
                break;
            }
    }
    SDL_UnlockSurface(s);
    return opaque;
}

struct StepwiseRaster::Parsed : ParsedSvg {
    using ParsedSvg::ParsedSvg;
};

StepwiseRaster::StepwiseRaster(const std::string& data, int w, int h) : parsed_(std::make_unique<Parsed>(data)) {
    const NSVGimage* image = parsed_->image;
    if (image && tricksSvgWidth(image) > 0 && tricksSvgHeight(image) > 0 && w > 0 && h > 0)
        surface_ = surfaceFor(image, w, h, scale_);
}

StepwiseRaster::~StepwiseRaster() {
    if (surface_) SDL_FreeSurface(surface_);
}

bool StepwiseRaster::rasteriseRows(int rows) {
    if (!surface_ || done()) return surface_ != nullptr;
    auto* pixels = static_cast<unsigned char*>(surface_->pixels);
    const int end = std::min(surface_->h, nextRow_ + std::max(1, rows));
    if (!tricksSvgRasteriseRows(parsed_->image, scale_, pixels, surface_->w, surface_->h, surface_->pitch, nextRow_,
                                end)) {
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
        return false;
    }
    nextRow_ = end;
    if (done()) tricksSvgDefringe(pixels, surface_->w, surface_->h, surface_->pitch);
    return true;
}

SDL_Surface* StepwiseRaster::take() {
    if (!done()) return nullptr;
    SDL_Surface* s = surface_;
    surface_ = nullptr;
    return s;
}

}  // namespace tk::sdl
