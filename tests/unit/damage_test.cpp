// Where a frame must be drawn again: rectangles that never overlap, so
// that everything changed lies wholly inside one of them.
#include "platform/damage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using tk::Damage;
using tk::PixelRect;

const PixelRect kScreen{0, 0, 960, 540};

bool same(const PixelRect& a, const PixelRect& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

struct Case {
    const char* name;
    std::vector<PixelRect> added;
    std::vector<PixelRect> expected;
};

TEST(Damage, RectanglesThatMeetBecomeOneAndTheRestStayApart) {
    const std::vector<Case> cases = {
        {"apart", {{0, 0, 10, 10}, {20, 0, 30, 10}}, {{0, 0, 10, 10}, {20, 0, 30, 10}}},
        {"touching edges stay apart", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 10, 10}, {10, 0, 20, 10}}},
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 15, 15}}, {{0, 0, 15, 15}}},
        {"inside another", {{0, 0, 100, 100}, {10, 10, 20, 20}}, {{0, 0, 100, 100}}},
        // The third joins the first two, which did not meet each other.
        {"a bridge", {{0, 0, 10, 10}, {30, 0, 40, 10}, {5, 0, 35, 5}}, {{0, 0, 40, 10}}},
        // Grown, the joined one meets a rectangle the new one did not.
        {"grown into another", {{0, 0, 10, 10}, {12, 2, 20, 6}, {8, 8, 14, 14}}, {{0, 0, 20, 14}}},
        {"cut to the screen", {{-50, -50, 10, 10}, {950, 530, 2000, 2000}}, {{0, 0, 10, 10}, {950, 530, 960, 540}}},
        {"off the screen or empty", {{-50, -50, -10, -10}, {5, 5, 5, 50}, {1000, 0, 1100, 10}}, {}},
        {"past eight, one round all",
         {{0, 0, 5, 5},
          {10, 0, 15, 5},
          {20, 0, 25, 5},
          {30, 0, 35, 5},
          {40, 0, 45, 5},
          {50, 0, 55, 5},
          {60, 0, 65, 5},
          {70, 0, 75, 5},
          {80, 100, 85, 105}},
         {{0, 0, 85, 105}}},
    };
    for (const Case& c : cases) {
        Damage d(kScreen);
        for (const PixelRect& r : c.added) d.add(r);
        ASSERT_EQ(d.rects().size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_TRUE(same(d.rects()[i], c.expected[i])) << c.name << ": rectangle " << i;
        for (size_t i = 0; i < d.rects().size(); ++i)
            for (size_t j = i + 1; j < d.rects().size(); ++j)
                EXPECT_FALSE(d.rects()[i].overlaps(d.rects()[j])) << c.name;
    }
}

TEST(Damage, BoundsHoldEveryTouchedPixelAndSurviveWildValues) {
    EXPECT_TRUE(same(tk::pixelBounds(10.5f, 20.2f, 30.1f, 40.9f), {8, 18, 33, 43}));
    EXPECT_TRUE(same(tk::pixelBounds(10, 20, 30, 40, 0), {10, 20, 30, 40}));
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(tk::pixelBounds(nan, 0, 10, 10).empty());
    EXPECT_TRUE(tk::pixelBounds(20, 0, 10, 10).empty());
    // A thing flung far off still names a rectangle the screen can cut.
    const PixelRect far = tk::pixelBounds(-inf, 0, 1e30f, 10);
    Damage d(kScreen);
    d.add(far);
    ASSERT_EQ(d.rects().size(), 1u);
    EXPECT_TRUE(same(d.rects()[0], {0, 0, 960, 12}));
}

}  // namespace
