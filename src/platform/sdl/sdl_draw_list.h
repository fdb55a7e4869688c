// Inside platform/sdl/ only. A frame's draws, recorded as the scene draws
// them and painted at its end, beside the frame before's: what differs
// between the two is what has to be painted again.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/damage.h"
#include "platform/graphics.h"

namespace tk::sdl {

// One draw of a frame, kept until the next frame's draws are known.
struct DrawCall {
    enum class Kind : uint8_t { Picture, Fill, Text };
    Kind kind = Kind::Fill;
    std::string str;  // the picture's path or the text
    DrawQuad q;
    Color color;  // tint, fill or text colour
    Vec2 uvOffset, uvScale;
    TextStyle style;
    uint64_t texture = 0;  // which raster of the picture
    PixelRect bounds;      // every pixel the draw can touch

    bool sameAs(const DrawCall& o) const;
    // Drawn at the same size and angle, wherever it is: a stretched or
    // turned copy made for the one serves the other.
    bool settledAs(const DrawCall& o) const;
};

// This frame's draws and the last frame's, as drawn on the target. Both
// lists keep their room (and their strings theirs) from frame to frame:
// recording a frame allocates nothing.
class DrawList {
public:
    DrawCall& next(DrawCall::Kind kind, const DrawQuad& q, Color color) {
        if (count_ == calls_.size()) calls_.emplace_back();
        DrawCall& c = calls_[count_++];
        c.kind = kind;
        c.q = q;
        c.color = color;
        c.str.clear();
        return c;
    }
    // This frame's so far.
    size_t size() const { return count_; }
    DrawCall& operator[](size_t i) { return calls_[i]; }
    const DrawCall& operator[](size_t i) const { return calls_[i]; }
    size_t lastSize() const { return lastCount_; }
    const DrawCall& last(size_t i) const { return lastCalls_[i]; }
    // The draw at i is at the same size and angle as the one at its place
    // the frame before.
    bool settled(size_t i) const { return i < lastCount_ && calls_[i].settledAs(lastCalls_[i]); }

    void beginFrame() { count_ = 0; }
    // This frame's draws become the frame before's.
    void endFrame() {
        std::swap(calls_, lastCalls_);
        std::swap(count_, lastCount_);
    }

private:
    std::vector<DrawCall> calls_, lastCalls_;
    size_t count_ = 0, lastCount_ = 0;
};

// A quad's size on screen and how many times the texture repeats in it.
struct Stretch {
    float w = 0, h = 0, su = 1, sv = 1;
    // The whole texture spans (w / su) x (h / sv) canvas pixels on screen.
    float wantW(float scale) const { return w / su * scale; }
    float wantH(float scale) const { return h / sv * scale; }
};
Stretch stretchOf(const DrawQuad& q, Vec2 uvScale);

// Every pixel a quad can touch, turned as it is.
PixelRect quadBounds(const DrawQuad& q);
// Text lines turn with their box, about its centre.
PixelRect turnedBounds(const PixelRect& r, const DrawQuad& box);

}  // namespace tk::sdl
