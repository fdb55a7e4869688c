/*
 * Turns a finished surface into a blending texture, trying the software copies before SDL.
 */
#include "platform/sdl/sdl_draw_context.h"

#include "platform/sdl/sdl_soft_copies.h"

namespace tk::sdl {

MadeTexture makeTexture(const DrawContext& ctx, SDL_Surface* s) {
    MadeTexture made;
    made.tex = ctx.copies->readableTexture(s);
    if (!made.tex) made.tex = SDL_CreateTextureFromSurface(ctx.renderer, s);
    // The size has to be read before the surface is freed.
    made.w = s->w;
    made.h = s->h;
    SDL_FreeSurface(s);
    if (made.tex) SDL_SetTextureBlendMode(made.tex, SDL_BLENDMODE_BLEND);
    return made;
}

}  // namespace tk::sdl
