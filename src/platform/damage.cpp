#include "platform/damage.h"

#include <algorithm>
#include <cmath>

namespace tk {

PixelRect PixelRect::joined(const PixelRect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

PixelRect pixelBounds(float left, float top, float right, float bottom, int margin) {
    // Far off values (a thing flung off the screen) stay in int range.
    auto clampToInt = [](double v) { return static_cast<int>(std::clamp(v, -1e6, 1e6)); };
    if (!(left <= right) || !(top <= bottom)) return {};  // NaN or inverted: nothing
    return {clampToInt(std::floor(left)) - margin, clampToInt(std::floor(top)) - margin,
            clampToInt(std::ceil(right)) + margin, clampToInt(std::ceil(bottom)) + margin};
}

void Damage::add(const PixelRect& in) {
    PixelRect r{std::max(in.x0, screen_.x0), std::max(in.y0, screen_.y0), std::min(in.x1, screen_.x1),
                std::min(in.y1, screen_.y1)};
    if (r.empty()) return;
    // Swallow every rectangle it meets; the grown one may meet more.
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t i = 0; i < rects_.size();) {
            if (rects_[i].overlaps(r)) {
                r = r.joined(rects_[i]);
                rects_.erase(rects_.begin() + static_cast<long>(i));
                grew = true;
            } else {
                ++i;
            }
        }
    }
    rects_.push_back(r);
    if (rects_.size() > kMaxRects) {
        PixelRect all;
        for (const PixelRect& d : rects_) all = all.joined(d);
        rects_.assign(1, all);
    }
}

}  // namespace tk
