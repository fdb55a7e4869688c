/*
 * Saves the current frame as a PNG by one of two routes. An offscreen surface goes straight to the
 * encoder; a window's renderer is measured for the canvas's place in its output, read back whole,
 * and that rectangle is then scaled into a canvas-sized surface and saved.
 */
#include "platform/sdl/sdl_png_writer.h"

#include <SDL_image.h>

#include <cmath>

#include "platform/graphics.h"

namespace tk::sdl {

namespace {

constexpr int kCanvasW = Graphics::kCanvasW;
constexpr int kCanvasH = Graphics::kCanvasH;

// Where the canvas lies in the renderer's output, in output pixels.
SDL_Rect canvasInOutput(SDL_Renderer* renderer) {
    SDL_Rect vp;
    SDL_RenderGetViewport(renderer, &vp);
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer, &sx, &sy);
    // The viewport comes back in scaled units, so its corner is multiplied too: at scale 2, a
    // 960x540 canvas under a 60 pixel bar has vp.y 30, giving y 60 and size 1920x1080.
    return SDL_Rect{static_cast<int>(std::lround(vp.x * sx)), static_cast<int>(std::lround(vp.y * sy)),
                    static_cast<int>(std::lround(kCanvasW * sx)), static_cast<int>(std::lround(kCanvasH * sy))};
}

// The whole output, read in the viewport that ReadPixels works in.
bool readOutput(SDL_Renderer* renderer, SDL_Surface* full) {
    int w = 0, h = 0;
    SDL_RenderGetLogicalSize(renderer, &w, &h);
    // Without a logical size the viewport is the whole output, so the null rectangle below takes
    // in the bars as well.
    SDL_RenderSetLogicalSize(renderer, 0, 0);
    const bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, full->pixels, full->pitch) == 0;
    // Put back even when the read failed, since later drawing depends on it.
    SDL_RenderSetLogicalSize(renderer, w, h);
    return ok;
}

bool writeWindowPng(SDL_Renderer* renderer, const std::string& path) {
    const SDL_Rect canvas = canvasInOutput(renderer);
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(renderer, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return false;
    SDL_Surface* full = SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, kCanvasW, kCanvasH, 32, SDL_PIXELFORMAT_ARGB8888);
    bool ok = full && shot && readOutput(renderer, full);
    if (ok) {
        const SDL_Rect whole{0, 0, ow, oh};
        SDL_Rect src;
        // Clipping keeps a rectangle rounded past the edge inside the pixels read; no overlap at
        // all counts as failure.
        ok = SDL_IntersectRect(&canvas, &whole, &src) && SDL_SoftStretchLinear(full, &src, shot, nullptr) == 0 &&
             IMG_SavePNG(shot, path.c_str()) == 0;
    }
    // Freeing null does nothing, so a failed allocation ends here too.
    SDL_FreeSurface(full);
    SDL_FreeSurface(shot);
    return ok;
}

}  // namespace

bool writeFramePng(SDL_Renderer* renderer, SDL_Surface* offscreen, const std::string& path) {
    if (offscreen) return IMG_SavePNG(offscreen, path.c_str()) == 0;
    return writeWindowPng(renderer, path);
}

}  // namespace tk::sdl
