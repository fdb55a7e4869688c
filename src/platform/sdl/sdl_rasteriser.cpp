#include "platform/sdl/sdl_rasteriser.h"

#include <SDL_image.h>

#include "platform/sdl/sdl_raster_cache.h"

namespace tk::sdl {

Raster rasterise(const std::string& data, bool svg, int w, int h) {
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

}  // namespace tk::sdl
