// Inside platform/sdl/ only. One recorded draw put on the target: a
// picture's texture, repeated and flipped as its quad asks, a quad of one
// colour, or a text's lines; through the software copies where they can
// stand in for SDL's own drawing, else by SDL.
#pragma once
#include <vector>

#include "platform/damage.h"
#include "platform/sdl/sdl_draw_context.h"
#include "platform/sdl/sdl_draw_list.h"

namespace tk::sdl {

class PictureCache;
class TextDrawer;

class CallPainter {
public:
    CallPainter(const DrawContext& ctx, PictureCache& pictures, TextDrawer& text)
        : ctx_(ctx), pictures_(pictures), text_(text) {}

    // steady: drawn at this size and angle in the frame before, so worth
    // a stretched or turned copy.
    void paint(const DrawCall& c, bool steady);
    // Whether the draw replaces every pixel of r.
    bool coversOpaquely(const DrawCall& c, const PixelRect& r) const;

    // One stretch of the visible texture window inside a single repeat of
    // the texture: tex0..tex1 in texture units (0..1), dst0..dst1 as
    // fractions of the quad.
    struct Piece {
        float tex0, tex1, dst0, dst1;
    };

private:
    void paintPicture(const DrawCall& c, bool steady);
    void paintPiece(const DrawCall& c, SDL_Texture* tex, const SDL_Rect& src, const Piece& pu, const Piece& pv,
                    bool steady);
    void paintFill(const DrawCall& c);

    const DrawContext& ctx_;
    PictureCache& pictures_;
    TextDrawer& text_;
    std::vector<Piece> uPieces_, vPieces_;  // their room kept from frame to frame
};

}  // namespace tk::sdl
