#include "platform/sdl/sdl_damage_painter.h"

#include <algorithm>

#include "platform/sdl/sdl_soft_copies.h"

namespace tk::sdl {

namespace {

bool sameColor(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

}  // namespace

void DamagePainter::paintFrame(DrawList& calls, Color clear) {
    clear_ = clear;
    const bool partial = !repaintAll_ && ctx_.copies->exact() && sameColor(clear_, lastClear_);
    repaintAll_ = false;
    presentRects_.clear();
    if (partial) paintChanges(calls);
    else paintWhole(calls);
    calls.endFrame();
    lastClear_ = clear_;
}

void DamagePainter::paintWhole(const DrawList& calls) {
    SDL_Renderer* renderer = ctx_.renderer;
    // Letterbox bars stay black; the canvas gets the clear colour. The
    // fill replaces what is there: blending it would cost a read of every
    // pixel for nothing. Offscreen, the canvas is the whole target.
    if (!offscreen_) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
    SDL_SetRenderDrawColor(renderer, clear_.r, clear_.g, clear_.b, clear_.a);
    if (offscreen_) {
        SDL_RenderClear(renderer);
    } else {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        const SDL_Rect canvas{0, 0, Graphics::kCanvasW, Graphics::kCanvasH};
        SDL_RenderFillRect(renderer, &canvas);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
    for (size_t i = 0; i < calls.size(); ++i) painter_.paint(calls[i], calls.settled(i));
}

// A draw that differs from the one at its place in the list before
// damages where it is and where that one was. Each damaged rectangle is
// cleared and gets, clipped to it, every draw that reaches into it, in
// order. A changed draw lies wholly inside its rectangle; one that is only
// cut by it is the same as before, so its copy (already stretched or
// turned, blended 1:1) can be made at once.
void DamagePainter::paintChanges(const DrawList& calls) {
    markChanges(calls);
    for (const PixelRect& r : damage_.rects()) paintRect(calls, r);
    SDL_RenderSetClipRect(ctx_.renderer, nullptr);
}

void DamagePainter::markChanges(const DrawList& calls) {
    damage_.clear();
    same_.assign(calls.size(), 0);
    for (size_t i = 0; i < std::max(calls.size(), calls.lastSize()); ++i) {
        const bool now = i < calls.size(), before = i < calls.lastSize();
        if (now && before && calls[i].sameAs(calls.last(i))) {
            same_[i] = 1;
            continue;
        }
        if (now) damage_.add(calls[i].bounds);
        if (before) damage_.add(calls.last(i).bounds);
    }
}

void DamagePainter::paintRect(const DrawList& calls, const PixelRect& r) {
    const SDL_Rect clip{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
    if (window_) presentRects_.push_back(clip);
    SDL_RenderSetClipRect(ctx_.renderer, &clip);
    bool first = true;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (!calls[i].bounds.overlaps(r)) continue;
        // Under an opaque picture the clear colour would not show.
        if (first && !painter_.coversOpaquely(calls[i], r)) clearRect(clip);
        first = false;
        painter_.paint(calls[i], same_[i] != 0 || calls.settled(i));
    }
}

void DamagePainter::clearRect(const SDL_Rect& clip) {
    SDL_Renderer* renderer = ctx_.renderer;
    SDL_SetRenderDrawColor(renderer, clear_.r, clear_.g, clear_.b, clear_.a);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(renderer, &clip);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

}  // namespace tk::sdl
