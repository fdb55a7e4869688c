#include "platform/sdl/sdl_soft_copies.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "platform/sdl/sdl_pixel_rows.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tk::sdl {

namespace {

// Copies not drawn for this many frames go.
constexpr uint64_t kIdleFrames = 300;
constexpr uint64_t kTrimEvery = 30;

struct SavedTextureState {
    SDL_Texture* tex;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    Uint8 r = 255, g = 255, b = 255, a = 255;
    explicit SavedTextureState(SDL_Texture* t) : tex(t) {
        SDL_GetTextureBlendMode(tex, &mode);
        SDL_GetTextureColorMod(tex, &r, &g, &b);
        SDL_GetTextureAlphaMod(tex, &a);
    }
    void applyTo(SDL_Texture* other) const {
        SDL_SetTextureBlendMode(other, mode);
        SDL_SetTextureColorMod(other, r, g, b);
        SDL_SetTextureAlphaMod(other, a);
    }
};

// SDL_RenderCopyExF hands a draw that neither turns nor flips to the plain copy.
bool turns(double angle, SDL_RendererFlip flip) {
    return !(flip == SDL_FLIP_NONE && static_cast<int>(angle / 360) == angle / 360);
}

}  // namespace

bool SoftwareCopies::Key::operator==(const Key& o) const {
    return tex == o.tex && src.x == o.src.x && src.y == o.src.y && src.w == o.src.w && src.h == o.src.h && w == o.w &&
           h == o.h && angle == o.angle && cx == o.cx && cy == o.cy && flip == o.flip;
}

size_t SoftwareCopies::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<const void*>()(k.tex);
    for (int v : {k.src.x, k.src.y, k.src.w, k.src.h, k.w, k.h, k.flip}) h = h * 1000003u ^ std::hash<int>()(v);
    h = h * 1000003u ^ std::hash<double>()(k.angle);
    h = h * 1000003u ^ std::hash<float>()(k.cx);
    return h * 1000003u ^ std::hash<float>()(k.cy);
}

SoftwareCopies::SoftwareCopies(SDL_Renderer* renderer, SDL_Surface* target, SDL_Window* window)
    : renderer_(renderer), ownTarget_(target), window_(window) {
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) &&
                (info.flags & SDL_RENDERER_TARGETTEXTURE);
}

SoftwareCopies::~SoftwareCopies() {
    SDL_FreeSurface(stretched_);
    for (auto& [k, c] : copies_) SDL_DestroyTexture(c.tex);
}

void SoftwareCopies::beginFrame(uint64_t frame) {
    frame_ = frame;
    usable_ = false;
    if (!software_ || SDL_GetRenderTarget(renderer_)) return;
    // The window's surface is made again when the window changes size.
    target_ = ownTarget_ ? ownTarget_ : window_ ? SDL_GetWindowSurface(window_) : nullptr;
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    SDL_Rect vp;
    SDL_RenderGetViewport(renderer_, &vp);
    // Only here does a rectangle given in canvas pixels land on the very
    // output pixels that SDL's own rounding would pick.
    usable_ = sx == 1 && sy == 1 && vp.x == 0 && vp.y == 0;
}

void SoftwareCopies::endFrame() {
    if (frame_ % kTrimEvery != 0) return;
    for (auto it = copies_.begin(); it != copies_.end();) {
        const uint64_t idle = frame_ - it->second.lastUsed;
        if (idle > kIdleFrames) {
            SDL_DestroyTexture(it->second.tex);
            it = copies_.erase(it);
        } else {
            ++it;
        }
    }
}

void SoftwareCopies::forget(SDL_Texture* tex) {
    for (auto it = copies_.begin(); it != copies_.end();) {
        if (it->first.tex == tex) {
            SDL_DestroyTexture(it->second.tex);
            it = copies_.erase(it);
        } else {
            ++it;
        }
    }
}

bool SoftwareCopies::copy(SDL_Texture* tex, const SDL_Rect& src, const SDL_FRect& dst, double angle,
                          const SDL_FPoint& centre, SDL_RendererFlip flip, bool steady) {
    if (!usable_) return false;
    // SDL's own rounding of the rectangle drawn to.
    const int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
    if (w <= 0 || h <= 0) return false;
    const bool turned = turns(angle, flip);
    if (!turned && src.w == w && src.h == h)  // a plain blit already
        return blitDirect(tex, src, static_cast<int>(dst.x), static_cast<int>(dst.y));
    const SavedTextureState state(tex);
    // Without blending SDL masks a turned picture into what lies below:
    // a copy cannot stand in for that.
    if (turned && state.mode != SDL_BLENDMODE_BLEND) return false;
    const Key k{tex,
                src,
                w,
                h,
                turned ? angle : 0.0,
                turned ? centre.x : 0.f,
                turned ? centre.y : 0.f,
                turned ? static_cast<int>(flip) : 0};
    auto it = copies_.find(k);
    if (it == copies_.end()) {
        // A picture that grows or turns every frame keeps SDL's own path,
        // which is cheaper than a copy that is used once; nothing is kept
        // for it either, since nothing could be found again.
        Copy made;
        if (!steady) return turned && flip == SDL_FLIP_NONE && turnDirect(tex, src, dst, angle, centre);
        if (!make(k, made)) return false;
        it = copies_.emplace(k, made).first;
    }
    Copy& c = it->second;
    c.lastUsed = frame_;
    state.applyTo(c.tex);
    int tw = 0, th = 0;
    SDL_QueryTexture(c.tex, nullptr, nullptr, &tw, &th);
    blitAt(c.tex, static_cast<int>(dst.x) - c.ox, static_cast<int>(dst.y) - c.oy, tw, th);
    return true;
}

// Draws the texture as SDL would draw this key, with blending off and no
// tint, into a cleared texture of its own: what SDL would then blend onto
// the screen.
bool SoftwareCopies::make(const Key& k, Copy& c) {
    Uint32 format = 0;
    int sw = 0, sh = 0;
    if (SDL_QueryTexture(k.tex, &format, nullptr, &sw, &sh) != 0) return false;
    int tw = k.w, th = k.h;
    c.ox = c.oy = 0;
    if (k.angle != 0 || k.flip != 0) {
        // SDL turns a part of a texture, or a stretched one, after copying
        // it into a surface of this format; the blend onto the screen then
        // starts from that format, and so must the copy's.
        const bool whole = k.src.x == 0 && k.src.y == 0 && k.src.w == sw && k.src.h == sh;
        if (!whole || k.src.w != k.w || k.src.h != k.h) format = SDL_PIXELFORMAT_ARGB8888;
        // Room for the turned rectangle about its centre, whatever the angle.
        const double reach = std::hypot(std::max<double>(k.cx, k.w - k.cx), std::max<double>(k.cy, k.h - k.cy));
        const int half = static_cast<int>(std::ceil(reach)) + 2;
        c.ox = half - static_cast<int>(std::floor(k.cx));
        c.oy = half - static_cast<int>(std::floor(k.cy));
        tw = th = 2 * half + 2;
    }
    SDL_Texture* t = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, tw, th);
    if (!t) return false;
    // Drawn into a target, the copy is then kept where it can be read.
    SDL_Texture* kept =
        natively(format) ? SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, tw, th) : nullptr;

    const SavedTextureState source(k.tex);
    SDL_BlendMode drawMode;
    SDL_GetRenderDrawBlendMode(renderer_, &drawMode);
    Uint8 dr, dg, db, da;
    SDL_GetRenderDrawColor(renderer_, &dr, &dg, &db, &da);

    bool ok = SDL_SetRenderTarget(renderer_, t) == 0;
    if (ok) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        SDL_SetTextureBlendMode(k.tex, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(k.tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(k.tex, 255);
        const SDL_FRect at{static_cast<float>(c.ox), static_cast<float>(c.oy), static_cast<float>(k.w),
                           static_cast<float>(k.h)};
        const SDL_FPoint centre{k.cx, k.cy};
        ok = (k.angle != 0 || k.flip != 0) ? SDL_RenderCopyExF(renderer_, k.tex, &k.src, &at, k.angle, &centre,
                                                               static_cast<SDL_RendererFlip>(k.flip)) == 0
                                           : SDL_RenderCopyF(renderer_, k.tex, &k.src, &at) == 0;
        SDL_RenderFlush(renderer_);
        void* pixels = nullptr;
        int pitch = 0;
        if (ok && kept && SDL_LockTexture(kept, nullptr, &pixels, &pitch) == 0) {
            if (SDL_RenderReadPixels(renderer_, nullptr, format, pixels, pitch) != 0) {
                SDL_DestroyTexture(kept);
                kept = nullptr;
            } else {
                SDL_UnlockTexture(kept);
            }
        } else if (kept) {
            SDL_DestroyTexture(kept);
            kept = nullptr;
        }
        ok = SDL_SetRenderTarget(renderer_, nullptr) == 0 && ok;
    }
    source.applyTo(k.tex);
    SDL_SetRenderDrawBlendMode(renderer_, drawMode);
    SDL_SetRenderDrawColor(renderer_, dr, dg, db, da);
    if (!ok) {
        SDL_DestroyTexture(t);
        if (kept) SDL_DestroyTexture(kept);
        return false;
    }
    if (kept) {
        SDL_DestroyTexture(t);
        t = kept;
    }
    c.tex = t;
    return true;
}

void SoftwareCopies::blitAt(SDL_Texture* tex, int x, int y, int w, int h) {
    const SDL_Rect src{0, 0, w, h};
    const SDL_Rect dst{x, y, w, h};
    if (!blitDirect(tex, src, x, y)) SDL_RenderCopy(renderer_, tex, &src, &dst);
}

bool SoftwareCopies::natively(Uint32 format) const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) != 0) return false;
    for (Uint32 i = 0; i < info.num_texture_formats; ++i)
        if (info.texture_formats[i] == format) return true;
    return false;
}

SDL_Texture* SoftwareCopies::readableTexture(SDL_Surface* s) {
    if (!software_ || !natively(s->format->format)) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(renderer_, s->format->format, SDL_TEXTUREACCESS_STREAMING, s->w, s->h);
    if (t && SDL_UpdateTexture(t, nullptr, s->pixels, s->pitch) != 0) {
        SDL_DestroyTexture(t);
        t = nullptr;
    }
    return t;
}

// SDL_BlitSurface's work for the cases of a 1:1 draw that make up most
// frames, done here on rows: an opaque picture copied onto a target of its
// own format, a see-through ARGB8888 one blended onto (A)RGB8888, neither
// tinted, and either of them faded, untinted (a screen's first frames, as
// it fades in, draw every picture so). False when the draw is not one of
// them.
bool SoftwareCopies::blitDirect(SDL_Texture* tex, const SDL_Rect& srcIn, int x, int y) {
    if (!usable_ || !target_) return false;
    Uint32 format = 0;
    int access = 0, tw = 0, th = 0;
    if (SDL_QueryTexture(tex, &format, &access, &tw, &th) != 0 || access != SDL_TEXTUREACCESS_STREAMING) return false;
    const SavedTextureState state(tex);
    if (state.r != 255 || state.g != 255 || state.b != 255) return false;
    const Uint32 canvas = target_->format->format;
    const bool full = state.a == 255, blendMode = state.mode == SDL_BLENDMODE_BLEND;
    const bool copying = full && state.mode == SDL_BLENDMODE_NONE && format == canvas;
    const bool blending = full && blendMode && format == SDL_PIXELFORMAT_ARGB8888 &&
                          (canvas == SDL_PIXELFORMAT_ARGB8888 || canvas == SDL_PIXELFORMAT_RGB888) &&
                          blendRowMatchesSdl();
    const bool rgbCanvas = canvas == SDL_PIXELFORMAT_RGB888;
    const bool fading = !full && state.a != 0 && blendMode && (rgbCanvas || canvas == SDL_PIXELFORMAT_ARGB8888) &&
                        (format == canvas || format == SDL_PIXELFORMAT_ARGB8888) && fadeRowsMatchSdl();
    if (!copying && !blending && !fading) return false;

    // The source cut to the texture, the target cut to what may be drawn.
    const SDL_Rect whole{0, 0, tw, th};
    SDL_Rect src;
    if (!SDL_IntersectRect(&srcIn, &whole, &src)) return true;
    x += src.x - srcIn.x;
    y += src.y - srcIn.y;
    const SDL_Rect at{x, y, src.w, src.h}, drawable = drawableRect();
    SDL_Rect cut;
    if (!SDL_IntersectRect(&at, &drawable, &cut)) return true;

    void* pixels = nullptr;
    int pitch = 0;
    if (!lockWithTarget(tex, pixels, pitch)) return false;
    const int sx = src.x + cut.x - x, sy = src.y + cut.y - y;
    for (int row = 0; row < cut.h; ++row) {
        const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels) + (sy + row) * pitch) + sx;
        auto* to =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(target_->pixels) + (cut.y + row) * target_->pitch) + cut.x;
        if (copying) std::memcpy(to, from, static_cast<size_t>(cut.w) * 4);
        else if (fading && format == SDL_PIXELFORMAT_RGB888) fadeRgbRow(from, to, cut.w, state.a);
        else if (fading) fadeArgbRow(from, to, cut.w, state.a, rgbCanvas);
        else blendRow(from, to, cut.w);
    }
    unlockWithTarget(tex);
    return true;
}

// SDL's software renderer turning a whole texture drawn at its own size,
// unflipped and untinted, with smoothing (SDL_rotate's sums), then blending
// that onto the canvas: done here row by row into the canvas, with no
// surfaces made and freed per draw. False when the draw is not that one.
bool SoftwareCopies::turnDirect(SDL_Texture* tex, const SDL_Rect& src, const SDL_FRect& dst, double angle,
                                const SDL_FPoint& centre) {
    if (!target_) return false;
    Uint32 format = 0;
    int access = 0, tw = 0, th = 0;
    SDL_ScaleMode scale = SDL_ScaleModeNearest;
    if (SDL_QueryTexture(tex, &format, &access, &tw, &th) != 0 || access != SDL_TEXTUREACCESS_STREAMING ||
        format != SDL_PIXELFORMAT_ARGB8888 || SDL_GetTextureScaleMode(tex, &scale) != 0 ||
        scale == SDL_ScaleModeNearest)
        return false;
    const SavedTextureState state(tex);
    const Uint32 canvas = target_->format->format;
    if (state.mode != SDL_BLENDMODE_BLEND || state.r != 255 || state.g != 255 || state.b != 255 || state.a != 255 ||
        (canvas != SDL_PIXELFORMAT_ARGB8888 && canvas != SDL_PIXELFORMAT_RGB888) || !blendRowMatchesSdl())
        return false;
    if (static_cast<int>(angle / 90) == angle / 90) return false;  // SDL's quarter turns go another way
    const int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
    if (src.x != 0 || src.y != 0 || src.w != tw || src.h != th || w > 256 || h > 256) return false;

    // SDLgfx_rotozoomSurfaceSizeTrig: the turned box, at pixel centres.
    const double rad = angle * (M_PI / 180.0), sn = std::sin(rad), cs = std::cos(rad);
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (double px : {0.5, w - 0.5})
        for (double py : {0.5, h - 0.5}) {
            const double sx = px - centre.x, sy = py - centre.y;
            const double rx = cs * sx - sn * sy + centre.x, ry = sn * sx + cs * sy + centre.y;
            minX = std::min(minX, rx), maxX = std::max(maxX, rx), minY = std::min(minY, ry), maxY = std::max(maxY, ry);
        }
    const int boxX = static_cast<int>(std::floor(minX)), boxY = static_cast<int>(std::floor(minY));
    const int boxW = static_cast<int>(std::ceil(maxX)) - boxX, boxH = static_cast<int>(std::ceil(maxY)) - boxY;
    const int isin = static_cast<int>(-sn * 65536.0), icos = static_cast<int>(cs * 65536.0);
    const int cx = static_cast<int>(centre.x * 65536.0), cy = static_cast<int>(centre.y * 65536.0);
    constexpr int kHalf = 1 << 15;

    // Where SDL's blit of that box lands, cut to what may be drawn.
    const SDL_Rect at{static_cast<int>(dst.x) + boxX, static_cast<int>(dst.y) + boxY, boxW, boxH};
    const SDL_Rect drawable = drawableRect();
    SDL_Rect cut;
    if (boxW <= 0 || boxH <= 0 || !SDL_IntersectRect(&at, &drawable, &cut)) return true;

    void* pixels = nullptr;
    int pitch = 0;
    if (!lockWithTarget(tex, pixels, pitch)) return false;
    // A picture drawn at another size is first stretched to it, as SDL
    // stretches it (SDL_SoftStretchLinear, for a smoothed ARGB8888 texture).
    const Uint32* from = static_cast<const Uint32*>(pixels);
    int fromPitch = pitch;
    if (w != tw || h != th) {
        if (!stretchInto(pixels, pitch, tw, th, w, h)) {
            unlockWithTarget(tex);
            return false;
        }
        from = static_cast<const Uint32*>(stretched_->pixels);
        fromPitch = stretched_->pitch;
    }
    turnedRow_.resize(static_cast<size_t>(boxW));
    for (int y = cut.y; y < cut.y + cut.h; ++y) {
        const double srcX = boxX + 0 + 0.5 - centre.x, srcY = boxY + (y - at.y) + 0.5 - centre.y;
        const int sdx = static_cast<int>((icos * srcX - isin * srcY) + cx - kHalf);
        const int sdy = static_cast<int>((isin * srcX + icos * srcY) + cy - kHalf);
        std::fill(turnedRow_.begin(), turnedRow_.end(), 0u);
        turnRowSmooth(from, fromPitch, w, h, sdx, sdy, icos, isin, turnedRow_.data(), boxW);
        auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target_->pixels) + y * target_->pitch) + cut.x;
        blendRow(turnedRow_.data() + (cut.x - at.x), to, cut.w);
    }
    unlockWithTarget(tex);
    return true;
}

// The texture's pixels and the target's, once what was drawn before lies
// below (SDL's queued draws flushed).
bool SoftwareCopies::lockWithTarget(SDL_Texture* tex, void*& pixels, int& pitch) {
    SDL_RenderFlush(renderer_);
    if (SDL_LockTexture(tex, nullptr, &pixels, &pitch) != 0) return false;
    if (SDL_MUSTLOCK(target_) && SDL_LockSurface(target_) != 0) {
        SDL_UnlockTexture(tex);
        return false;
    }
    return true;
}

void SoftwareCopies::unlockWithTarget(SDL_Texture* tex) {
    if (SDL_MUSTLOCK(target_)) SDL_UnlockSurface(target_);
    SDL_UnlockTexture(tex);
}

bool SoftwareCopies::stretchInto(void* pixels, int pitch, int tw, int th, int w, int h) {
    if (!stretched_) stretched_ = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormatFrom(pixels, tw, th, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
    SDL_Rect from{0, 0, tw, th}, to{0, 0, w, h};
    const bool done = stretched_ && whole && SDL_SoftStretchLinear(whole, &from, stretched_, &to) == 0;
    SDL_FreeSurface(whole);
    return done;
}

bool SoftwareCopies::fill(const SDL_FPoint corners[4], SDL_Color color) {
    if (!usable_ || !target_ || target_->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    // On whole pixels the two triangles cover just this rectangle. Off
    // them, their edges fall by rules of their own: SDL draws those.
    for (int i = 0; i < 4; ++i)
        if (std::floor(corners[i].x) != corners[i].x || std::floor(corners[i].y) != corners[i].y) return false;
    if (corners[0].y != corners[1].y || corners[1].x != corners[2].x || corners[2].y != corners[3].y ||
        corners[3].x != corners[0].x)
        return false;
    const int x0 = static_cast<int>(corners[0].x), x1 = static_cast<int>(corners[1].x);
    const int y0 = static_cast<int>(corners[0].y), y1 = static_cast<int>(corners[2].y);
    if (x1 <= x0 || y1 <= y0) return false;
    SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
    const SDL_Rect drawable = drawableRect();
    if (!SDL_IntersectRect(&r, &drawable, &r)) return true;  // all of it off the canvas or clipped
    SDL_RenderFlush(renderer_);                              // what was drawn before lies below
    if (SDL_MUSTLOCK(target_) && SDL_LockSurface(target_) != 0) return false;
    blendRect(r, color);
    if (SDL_MUSTLOCK(target_)) SDL_UnlockSurface(target_);
    return true;
}

// The target, cut by the renderer's clip rectangle: SDL gives the surface
// that clip only when it runs a draw, so the surface's own may be stale.
SDL_Rect SoftwareCopies::drawableRect() const {
    SDL_Rect r{0, 0, target_->w, target_->h};
    if (SDL_RenderIsClipEnabled(renderer_)) {
        SDL_Rect clip;
        SDL_RenderGetClipRect(renderer_, &clip);  // canvas pixels, which are output pixels here
        if (!SDL_IntersectRect(&r, &clip, &r)) return SDL_Rect{0, 0, 0, 0};
    }
    return r;
}

// SDL's own sums for blending a colour over a pixel (a filled rectangle's
// and a filled triangle's alike), on every channel, alpha included:
// keep * d / 255 + premultiplied colour. n / 255 for n <= 255 * 255 is
// (n + 1 + (n >> 8)) >> 8, which lets four pixels go at once.
void SoftwareCopies::blendRect(const SDL_Rect& r, SDL_Color color) {
    const unsigned a = color.a, keep = 255 - a;
    const unsigned cr = color.r * a / 255, cg = color.g * a / 255, cb = color.b * a / 255;
    auto blendOne = [&](Uint32 d) {
        const unsigned da = keep * (d >> 24) / 255 + a;
        const unsigned dr = keep * ((d >> 16) & 0xff) / 255 + cr;
        const unsigned dg = keep * ((d >> 8) & 0xff) / 255 + cg;
        const unsigned db = keep * (d & 0xff) / 255 + cb;
        return static_cast<Uint32>(da << 24 | dr << 16 | dg << 8 | db);
    };
#ifdef __SSE2__
    const __m128i k = _mm_set1_epi16(static_cast<short>(keep)), one = _mm_set1_epi16(1), zero = _mm_setzero_si128();
    const auto lane = [](unsigned v) { return static_cast<short>(v); };
    const __m128i add = _mm_set_epi16(lane(a), lane(cr), lane(cg), lane(cb), lane(a), lane(cr), lane(cg), lane(cb));
    auto scaled = [&](__m128i v) {
        v = _mm_mullo_epi16(v, k);
        return _mm_add_epi16(_mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8), add);
    };
#endif
    for (int y = r.y; y < r.y + r.h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target_->pixels) + y * target_->pitch) + r.x;
        int x = 0;
#ifdef __SSE2__
        for (; x + 4 <= r.w; x += 4) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            const __m128i lo = scaled(_mm_unpacklo_epi8(d, zero)), hi = scaled(_mm_unpackhi_epi8(d, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; x < r.w; ++x) row[x] = blendOne(row[x]);
    }
}

}  // namespace tk::sdl
