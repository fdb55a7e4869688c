// What of the screen a frame must draw again, when the frame before it is
// still there: the places where the two frames' draw lists differ.
#pragma once
#include <cstddef>
#include <vector>

namespace tk {

// Canvas pixels, x0/y0 inside, x1/y1 just outside.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    bool overlaps(const PixelRect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    PixelRect joined(const PixelRect& o) const;
};

// The smallest pixel rectangle round a box given in fractional canvas
// pixels, grown by a margin for filtering and rounding.
PixelRect pixelBounds(float left, float top, float right, float bottom, int margin = 2);

// Rectangles to draw again, none overlapping another: a rectangle added
// over others swallows them, so each drawn thing falls wholly inside the
// rectangle that holds its own change. Past a few rectangles they become
// one round them all, which costs less than many small passes.
class Damage {
public:
    explicit Damage(PixelRect screen) : screen_(screen) {}
    void clear() { rects_.clear(); }
    void add(const PixelRect& r);
    const std::vector<PixelRect>& rects() const { return rects_; }

private:
    static constexpr std::size_t kMaxRects = 8;
    PixelRect screen_;
    std::vector<PixelRect> rects_;
};

}  // namespace tk
