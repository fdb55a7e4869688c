/*
 * Tells which recorded draws differ from the frame before and which pixels a draw can touch.
 * sameAs compares a draw in full, settledAs only what a stretched or turned copy depends on; both
 * compare floats exactly, so the smallest move counts. turnedBounds turns a line's centre about
 * its box, then leaves the rest to quadBounds.
 */
#include "platform/sdl/sdl_draw_list.h"

#include <algorithm>
#include <cmath>

namespace tk::sdl {

namespace {

constexpr float kPi = 3.14159265f;

bool sameStyle(const TextStyle& a, const TextStyle& b) {
    return a.size == b.size && a.align == b.align && a.wrap == b.wrap && a.lineSpacing == b.lineSpacing;
}
bool sameQuad(const DrawQuad& a, const DrawQuad& b) {
    return a.cx == b.cx && a.cy == b.cy && a.w == b.w && a.h == b.h && a.angle == b.angle;
}
bool sameColor(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

bool samePart(const DrawCall& a, const DrawCall& b) {
    return a.texture == b.texture && a.uvOffset.x == b.uvOffset.x && a.uvOffset.y == b.uvOffset.y &&
           a.uvScale.x == b.uvScale.x && a.uvScale.y == b.uvScale.y;
}

}  // namespace

bool DrawCall::sameAs(const DrawCall& o) const {
    if (kind != o.kind || !sameQuad(q, o.q) || !sameColor(color, o.color) || str != o.str) return false;
    switch (kind) {
        case Kind::Picture:
            return samePart(*this, o);
        case Kind::Text:
            return sameStyle(style, o.style);
        case Kind::Fill:
            return true;
    }
    return false;
}

// Position is left out, and so are a picture's tint and a fill's colour; a text's colour still
// counts.
bool DrawCall::settledAs(const DrawCall& o) const {
    if (kind != o.kind || q.w != o.q.w || q.h != o.q.h || q.angle != o.q.angle || str != o.str) return false;
    switch (kind) {
        case Kind::Picture:
            return samePart(*this, o);
        case Kind::Text:
            return sameColor(color, o.color) && sameStyle(style, o.style);
        case Kind::Fill:
            return true;
    }
    return false;
}

Stretch stretchOf(const DrawQuad& q, Vec2 uvScale) {
    Stretch st;
    st.w = std::fabs(q.w);
    st.h = std::fabs(q.h);
    // A zero scale means "the whole texture", never an invisible picture.
    st.su = std::min(std::fabs(uvScale.x) < 1e-6f ? 1.f : std::fabs(uvScale.x), 64.f);
    // Kept between 1e-6 and 64, so wantH can divide by it.
    st.sv = std::min(std::fabs(uvScale.y) < 1e-6f ? 1.f : std::fabs(uvScale.y), 64.f);
    return st;
}

PixelRect quadBounds(const DrawQuad& q) {
    const float rad = q.angle * kPi / 180.f;
    const float c = std::fabs(std::cos(rad)), s = std::fabs(std::sin(rad));
    const float hw = std::fabs(q.w) / 2, hh = std::fabs(q.h) / 2;
    // Half the size of the upright box around the turned quad: 100 by 20 at 90 degrees has c near
    // 0 and s near 1, so ex is about 10 and ey about 50.
    const float ex = c * hw + s * hh, ey = s * hw + c * hh;
    return pixelBounds(q.cx - ex, q.cy - ey, q.cx + ex, q.cy + ey);
}

PixelRect turnedBounds(const PixelRect& r, const DrawQuad& box) {
    if (box.angle == 0) return pixelBounds(r.x0, r.y0, r.x1, r.y1);
    DrawQuad q;
    q.w = static_cast<float>(r.x1 - r.x0);
    q.h = static_cast<float>(r.y1 - r.y0);
    q.angle = box.angle;
    // The rectangle's centre turned about the box's.
    const float rad = box.angle * kPi / 180.f, c = std::cos(rad), s = std::sin(rad);
    // At 90 degrees an offset of (10, 0) becomes (0, 10): clockwise on screen, as y points down.
    const float dx = (r.x0 + r.x1) / 2.f - box.cx, dy = (r.y0 + r.y1) / 2.f - box.cy;
    q.cx = box.cx + dx * c - dy * s;
    q.cy = box.cy + dx * s + dy * c;
    return quadBounds(q);
}

}  // namespace tk::sdl
