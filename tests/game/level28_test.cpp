// Level 28 on the real template: the firework's five pictures after the
// fuse is lit, and the win that follows them.
#include "levels/level28.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core_fixture.h"

namespace tk::testing {
namespace {

// The template's picture for one speed, then sprites 0 to 3 for one speed
// each; sprite 4 comes after five and the win a frame or two later.
TEST(Level28, WonFiveSpeedsAfterTheFuseIsLitPicturesInOrder) {
    Game g;
    auto* lv = g.playRealLevel<level28>(27);
    ASSERT_NE(lv, nullptr);
    ASSERT_EQ(lv->sprite.size(), 5u);
    ASSERT_GT(lv->speed, 0.1f);  // slow enough to see each picture
    const Picture lit = lv->imgFire->picture;
    lv->isFire = true;
    std::vector<int> changedAt;  // the frame each new picture appeared
    Picture last = lit;
    int frames = 0;
    while (!Game::shown(g.gm().winObj) && frames < 60 * 5) {
        g.frame();
        ++frames;
        if (!(lv->imgFire->picture == last)) {
            last = lv->imgFire->picture;
            changedAt.push_back(frames);
            EXPECT_TRUE(last == lv->sprite[changedAt.size() - 1]) << "picture " << changedAt.size() - 1;
        }
    }
    const int perPicture = static_cast<int>(std::lround(lv->speed * 60));
    ASSERT_EQ(changedAt.size(), 5u);
    for (size_t k = 0; k < 5; ++k) EXPECT_NEAR(changedAt[k], perPicture * static_cast<int>(k + 1), 1) << k;
    EXPECT_GE(frames, changedAt.back() + 1);
    EXPECT_LE(frames, changedAt.back() + 2);
    EXPECT_FALSE(Game::shown(lv->imgFire));
}

}  // namespace
}  // namespace tk::testing
