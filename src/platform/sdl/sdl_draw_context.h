// Inside platform/sdl/ only. What the parts of the drawer (the picture
// cache, the text drawer, the painters) share: the renderer they make
// textures for, SDL's software renderer's stand-ins, and the frame being
// drawn, all owned and kept up to date by the drawer.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>

namespace tk::sdl {

class SoftwareCopies;

struct DrawContext {
    SDL_Renderer* renderer = nullptr;  // none until the window's is attached
    SoftwareCopies* copies = nullptr;  // made with the renderer
    std::string contentDir;
    float scale = 1;  // output pixels per canvas pixel
    uint64_t frame = 0;

    std::string inContent(const std::string& path) const { return contentDir.empty() ? path : contentDir + "/" + path; }
};

// A texture of the surface, which it takes and frees: one the software
// copies can read straight from memory where they can, else SDL's own,
// blending. Null when the renderer refuses it (SDL's error says why).
struct MadeTexture {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
};
MadeTexture makeTexture(const DrawContext& ctx, SDL_Surface* s);

}  // namespace tk::sdl
