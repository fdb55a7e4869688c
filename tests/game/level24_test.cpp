// Level 24 on the real template: the walk to the door after the medicine
// has been poured away.
#include "levels/level24.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core_fixture.h"

namespace tk::testing {
namespace {

float distance(Object& a, Object& b) { return std::sqrt((a.position() - b.position()).sqrMagnitude()); }

// Each frame takes a share of what is left, so the walk never arrives: the
// level is won once the player is within 5 pixels, hidden then and no earlier.
TEST(Level24, WonWithinFivePixelsOfTheDoorNeverOnIt) {
    Game g;
    auto* lv = g.playRealLevel<level24>(23);
    ASSERT_NE(lv, nullptr);
    Object& player = *lv->player.object();
    Object& door = *lv->imgCloseDoor.object();
    const float start = distance(player, door);
    g.frame(30);
    EXPECT_FLOAT_EQ(distance(player, door), start);  // nothing walks before the pouring
    lv->isOver = true;
    float last = start;
    int frames = 0;
    while (player.activeSelf() && frames < 60 * 20) {
        last = distance(player, door);
        g.frame();
        ++frames;
        if (player.activeSelf()) {
            EXPECT_GT(distance(player, door), 0.f);
            EXPECT_FALSE(Game::shown(g.gm().winObj));
        }
    }
    EXPECT_FALSE(player.activeSelf());
    EXPECT_LE(last, 5.f);
    EXPECT_GT(last, 4.f);  // hidden in the first frame within reach
    EXPECT_FALSE(Game::shown(lv->imgCloseDoor));
    EXPECT_TRUE(Game::shown(lv->imgOpenDoor));
    g.frame();
    EXPECT_TRUE(Game::shown(g.gm().winObj));
    EXPECT_NEAR(frames / 60.f, 2 * std::log(start / 5.f), 0.2f);  // half the rest per second
}

}  // namespace
}  // namespace tk::testing
