#include "platform/sdl/sdl_call_painter.h"

#include <cmath>

#include "platform/sdl/sdl_picture_cache.h"
#include "platform/sdl/sdl_soft_copies.h"
#include "platform/sdl/sdl_text_drawer.h"

namespace tk::sdl {

namespace {

constexpr float kPi = 3.14159265f;

float positiveFraction(float v) { return v - std::floor(v); }

void mirror(float& lo, float& hi) {
    const float oldLo = lo;
    lo = -hi;
    hi = -oldLo;
}

// The repeats of the texture a quad shows from offset on, scale repeats
// wide, into out.
void wrapPieces(float offset, float scale, std::vector<CallPainter::Piece>& out) {
    out.clear();
    const float end = offset + scale;
    float a = offset;
    while (a < end - 1e-6f) {
        const float tile = std::floor(a + 1e-6f);
        const float b = std::min(end, tile + 1);
        out.push_back({a - tile, b - tile, (a - offset) / scale, (b - offset) / scale});
        a = b;
    }
}

bool flippedH(const DrawCall& c) { return (c.q.w < 0) != (c.uvScale.x < 0); }
bool flippedV(const DrawCall& c) { return (c.q.h < 0) != (c.uvScale.y < 0); }

}  // namespace

void CallPainter::paint(const DrawCall& c, bool steady) {
    switch (c.kind) {
        case DrawCall::Kind::Picture:
            paintPicture(c, steady);
            break;
        case DrawCall::Kind::Fill:
            paintFill(c);
            break;
        case DrawCall::Kind::Text:
            text_.paint(c.str, c.q, c.style, steady);
            break;
    }
}

// An opaque picture, whole and upright, at full strength, over the very
// pixels SDL's rounding gives its rectangle (the start and the size cut to
// whole pixels): the clear colour under it would not show.
bool CallPainter::coversOpaquely(const DrawCall& c, const PixelRect& r) const {
    if (c.kind != DrawCall::Kind::Picture || c.color.a != 255 || c.q.angle != 0) return false;
    if (c.uvOffset.x != 0 || c.uvOffset.y != 0 || std::fabs(c.uvScale.x) != 1 || std::fabs(c.uvScale.y) != 1)
        return false;
    const PictureCache::TextureRef* t = pictures_.texture(c.str, c.texture);
    if (!t || !t->opaque) return false;
    const float w = std::fabs(c.q.w), h = std::fabs(c.q.h);
    const int x0 = static_cast<int>(c.q.cx - w / 2), y0 = static_cast<int>(c.q.cy - h / 2);
    const int x1 = x0 + static_cast<int>(w), y1 = y0 + static_cast<int>(h);
    return x0 <= r.x0 && y0 <= r.y0 && x1 >= r.x1 && y1 >= r.y1;
}

void CallPainter::paintPicture(const DrawCall& c, bool steady) {
    const Stretch st = stretchOf(c.q, c.uvScale);
    const PictureCache::TextureRef* t = pictures_.texture(c.str, c.texture);
    // Made way, within the frame, for another size of the picture.
    if (!t) t = pictures_.textureFor(c.str, st);
    if (!t) return;
    SDL_SetTextureColorMod(t->tex, c.color.r, c.color.g, c.color.b);
    SDL_SetTextureAlphaMod(t->tex, c.color.a);
    // Blending an opaque picture at full strength gives the picture
    // itself, at the price of reading every pixel below it.
    SDL_SetTextureBlendMode(t->tex, t->opaque && c.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);

    wrapPieces(positiveFraction(c.uvOffset.x), st.su, uPieces_);
    wrapPieces(positiveFraction(c.uvOffset.y), st.sv, vPieces_);
    for (const Piece& pu : uPieces_) {
        for (const Piece& pv : vPieces_) {
            const int sx0 = static_cast<int>(std::lround(pu.tex0 * t->w));
            const int sx1 = static_cast<int>(std::lround(pu.tex1 * t->w));
            const int sy0 = static_cast<int>(std::lround(pv.tex0 * t->h));
            const int sy1 = static_cast<int>(std::lround(pv.tex1 * t->h));
            if (sx1 <= sx0 || sy1 <= sy0) continue;
            paintPiece(c, t->tex, SDL_Rect{sx0, sy0, sx1 - sx0, sy1 - sy0}, pu, pv, steady);
        }
    }
}

void CallPainter::paintPiece(const DrawCall& c, SDL_Texture* tex, const SDL_Rect& src, const Piece& pu, const Piece& pv,
                             bool steady) {
    const DrawQuad& q = c.q;
    const float w = std::fabs(q.w), h = std::fabs(q.h);
    const bool flipH = flippedH(c), flipV = flippedV(c);
    // Piece bounds inside the quad, relative to its centre.
    float x0 = pu.dst0 * w - w / 2, x1 = pu.dst1 * w - w / 2;
    float y0 = pv.dst0 * h - h / 2, y1 = pv.dst1 * h - h / 2;
    if (flipH) mirror(x0, x1);
    if (flipV) mirror(y0, y1);
    const SDL_FRect dst{q.cx + x0, q.cy + y0, x1 - x0, y1 - y0};
    const SDL_FPoint centre{-x0, -y0};
    const auto flip =
        static_cast<SDL_RendererFlip>((flipH ? SDL_FLIP_HORIZONTAL : 0) | (flipV ? SDL_FLIP_VERTICAL : 0));
    if (!ctx_.copies->copy(tex, src, dst, q.angle, centre, flip, steady))
        SDL_RenderCopyExF(ctx_.renderer, tex, &src, &dst, q.angle, &centre, flip);
}

void CallPainter::paintFill(const DrawCall& c) {
    const DrawQuad& q = c.q;
    const Color color = c.color;
    const float rad = q.angle * kPi / 180.f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    const float hw = std::fabs(q.w) / 2, hh = std::fabs(q.h) / 2;
    const float corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        const float x = corners[i][0], y = corners[i][1];
        // y points down, so this turns clockwise on screen, as RenderCopyEx does.
        v[i].position = {q.cx + x * cs - y * sn, q.cy + x * sn + y * cs};
        v[i].color = {color.r, color.g, color.b, color.a};
        v[i].tex_coord = {0, 0};
    }
    const SDL_FPoint at[4] = {v[0].position, v[1].position, v[2].position, v[3].position};
    if (ctx_.copies->fill(at, v[0].color)) return;
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(ctx_.renderer, nullptr, v, 4, idx, 6);
}

}  // namespace tk::sdl
