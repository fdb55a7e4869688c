// Inside platform/sdl/ only. SDL's software renderer stretches or turns a
// texture afresh at every draw, into memory it allocates each time, and
// fills a plain quad through a whole-size scratch surface per triangle. A
// picture drawn at the same size and angle frame after frame is stretched
// or turned once here instead, by the very same renderer code into a
// texture of its own, and from then on only blended 1:1; a plain quad on
// whole pixels of a canvas of ours is blended in place by SDL's own sums.
// A small picture whose angle changes every frame is turned and blended
// here row by row, with SDL's own smoothing sums, into the canvas.
// The pixels on the screen are the same to the bit.
#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace tk::sdl {

class SoftwareCopies {
public:
    // target: the surface the renderer draws into, when it is ours;
    // otherwise the window's own surface is, when the renderer is SDL's
    // software one.
    SoftwareCopies(SDL_Renderer* renderer, SDL_Surface* target, SDL_Window* window);
    ~SoftwareCopies();
    SoftwareCopies(const SoftwareCopies&) = delete;
    SoftwareCopies& operator=(const SoftwareCopies&) = delete;

    bool software() const { return software_; }
    // Whether this frame's draws land on the same pixels whatever part of
    // the target is clipped off: copies are blended 1:1, so a draw cut by
    // a clip rectangle is the same inside it as a draw in full.
    bool exact() const { return usable_; }
    // The pixel format drawn into, once a frame has begun; unknown if not
    // the software renderer's.
    Uint32 targetFormat() const { return target_ ? target_->format->format : Uint32{SDL_PIXELFORMAT_UNKNOWN}; }
    // Once per frame: whether copies can stand in for SDL's own work now
    // (the software renderer, drawing 1:1 into an unshifted viewport).
    void beginFrame(uint64_t frame);
    // Drops what has not been drawn for a while.
    void endFrame();

    // Draws as SDL_RenderCopyExF would, with the texture's current blend
    // mode and modulation. Returns false when it drew nothing and the
    // caller should draw it the usual way. steady: drawn at this size and
    // angle in the frame before, so worth a copy (none is made otherwise).
    bool copy(SDL_Texture* tex, const SDL_Rect& src, const SDL_FRect& dst, double angle, const SDL_FPoint& centre,
              SDL_RendererFlip flip, bool steady = false);
    // A quad of one colour, as SDL_RenderGeometry would fill it (the
    // renderer's blend mode); false when only that can.
    bool fill(const SDL_FPoint corners[4], SDL_Color color);

    // The texture is going away: its copies go with it.
    void forget(SDL_Texture* tex);

    // A texture of the surface's pixels that this class can read straight
    // from memory (SDL's software renderer keeps a streaming texture as a
    // plain surface and hands it out on locking, copying nothing); null
    // when only an ordinary one can be made.
    SDL_Texture* readableTexture(SDL_Surface* s);

private:
    struct Key {
        SDL_Texture* tex;
        SDL_Rect src;
        int w, h;
        double angle;
        float cx, cy;
        int flip;
        bool operator==(const Key& o) const;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Copy {
        SDL_Texture* tex = nullptr;
        int ox = 0, oy = 0;  // where the draw's own rectangle lies in it
        uint64_t lastUsed = 0;
    };

    bool make(const Key& k, Copy& c);
    void blitAt(SDL_Texture* tex, int x, int y, int w, int h);
    bool blitDirect(SDL_Texture* tex, const SDL_Rect& src, int x, int y);
    bool turnDirect(SDL_Texture* tex, const SDL_Rect& src, const SDL_FRect& dst, double angle,
                    const SDL_FPoint& centre);
    bool lockWithTarget(SDL_Texture* tex, void*& pixels, int& pitch);
    void unlockWithTarget(SDL_Texture* tex);
    bool stretchInto(void* pixels, int pitch, int tw, int th, int w, int h);
    bool natively(Uint32 format) const;
    void blendRect(const SDL_Rect& r, SDL_Color color);
    SDL_Rect drawableRect() const;

    SDL_Renderer* renderer_;
    SDL_Surface* ownTarget_;
    SDL_Window* window_;
    SDL_Surface* target_ = nullptr;  // this frame's
    bool software_ = false;
    bool usable_ = false;
    uint64_t frame_ = 0;
    std::unordered_map<Key, Copy, KeyHash> copies_;
    std::vector<Uint32> turnedRow_;     // scratch for turnDirect
    SDL_Surface* stretched_ = nullptr;  // and a picture stretched for it
};

}  // namespace tk::sdl
