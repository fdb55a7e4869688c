// Inside platform/sdl/ only. Puts a frame's draws on the target: only
// what differs from the frame before, when the target still holds that
// frame and drawing a part gives the very pixels that drawing it all
// would; otherwise everything.
#pragma once
#include <SDL.h>

#include <vector>

#include "platform/damage.h"
#include "platform/graphics.h"
#include "platform/sdl/sdl_call_painter.h"
#include "platform/sdl/sdl_draw_context.h"
#include "platform/sdl/sdl_draw_list.h"

namespace tk::sdl {

class DamagePainter {
public:
    // offscreen: the renderer draws into a surface of the canvas's size,
    // with no letterbox; window: the renderer's, whose drawn rectangles
    // are handed to the display.
    DamagePainter(const DrawContext& ctx, CallPainter& painter, bool offscreen, bool window)
        : ctx_(ctx), painter_(painter), offscreen_(offscreen), window_(window) {}

    // The target's pixels are lost: the next frame paints them all.
    void repaintAll() { repaintAll_ = true; }
    bool repaintingAll() const { return repaintAll_; }
    // Paints the list's frame, and makes it the frame before.
    void paintFrame(DrawList& calls, Color clear);
    // What the last frame painted on a window, when only a part of it;
    // empty when the whole.
    const std::vector<SDL_Rect>& presentRects() const { return presentRects_; }

private:
    void paintWhole(const DrawList& calls);
    void paintChanges(const DrawList& calls);
    void markChanges(const DrawList& calls);
    void paintRect(const DrawList& calls, const PixelRect& r);
    void clearRect(const SDL_Rect& clip);

    const DrawContext& ctx_;
    CallPainter& painter_;
    bool offscreen_, window_;
    bool repaintAll_ = true;
    Color clear_, lastClear_;
    Damage damage_{PixelRect{0, 0, Graphics::kCanvasW, Graphics::kCanvasH}};
    std::vector<char> same_;  // a draw the same as the one at its place before
    std::vector<SDL_Rect> presentRects_;
};

}  // namespace tk::sdl
