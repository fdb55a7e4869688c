// Level 17 on the real template: the gust that lifts the pictures for good,
// and the purse that the resting train keeps out of reach.
#include "levels/level17.h"

#include "core_fixture.h"

using namespace tk;
using namespace tk::testing;

namespace {

struct Level17Game {
    Game g;
    level17* lv = nullptr;

    Level17Game() { lv = g.playRealLevel<level17>(16); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) g.e().runFrame(1 / 60.f);
    }
    void tilt(float x) { g.e().input().setAccelerometer({x, 0, -1}); }
    bool lifted() const {
        for (size_t k = 0; k < lv->imgFly.size(); ++k)
            if (!Game::shown(lv->imgFly[k]) || Game::shown(lv->imgNoFly[k])) return false;
        return true;
    }
    bool resting() const {
        for (size_t k = 0; k < lv->imgFly.size(); ++k)
            if (Game::shown(lv->imgFly[k]) || !Game::shown(lv->imgNoFly[k])) return false;
        return true;
    }
    // A finger's tap at the centre of the purse.
    void tapThePurse() {
        const Vec3 c = lv->btnWallet.object()->position();
        g.e().input().pointer({PointerInput::Kind::Down, 0, {c.x, c.y}});
        frames(1);
        g.e().input().pointer({PointerInput::Kind::Up, 0, {c.x, c.y}});
        frames(2);
    }
};

TEST(Level17, OnlyASidewaysReadingBeyondOneHalfLiftsThePictures) {
    struct Case {
        float x;
        bool lifts;
    };
    const Case cases[] = {{0.5f, false}, {-0.5f, false}, {0.3f, false}, {0.51f, true}, {-0.51f, true}, {2.5f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Level17Game t;
        ASSERT_NE(t.lv, nullptr);
        ASSERT_EQ(t.lv->imgFly.size(), 3u);
        ASSERT_GE(t.lv->imgNoFly.size(), t.lv->imgFly.size());
        EXPECT_TRUE(t.resting());
        t.tilt(c.x);
        t.frames(1);
        EXPECT_EQ(t.lifted(), c.lifts);
        EXPECT_EQ(t.resting(), !c.lifts);
        // Held level again: a lifted picture stays in the air.
        t.tilt(0);
        t.frames(3);
        EXPECT_EQ(t.lifted(), c.lifts);
    }
}

TEST(Level17, ThePurseCanBePickedUpOnlyOnceTheTrainIsLifted) {
    Level17Game t;
    ASSERT_NE(t.lv, nullptr);
    t.tapThePurse();
    EXPECT_FALSE(Game::shown(t.g.gm().winObj)) << "the resting train takes the tap";
    EXPECT_EQ(gameController::currentMode, GameMode::game);

    t.tilt(-0.8f);
    t.frames(1);
    t.tilt(0);
    t.tapThePurse();
    EXPECT_TRUE(Game::shown(t.g.gm().winObj));
    EXPECT_EQ(t.g.gm().txtWin->text, "谢谢你啊,小姐姐怎么称呼\r\n我叫半月");
}

TEST(Level17, ThePurseWinsWithNoOtherConditionWhenReached) {
    Level17Game t;
    ASSERT_NE(t.lv, nullptr);
    t.lv->btnWallet->click();  // as a finger that could get at it
    t.frames(1);
    EXPECT_TRUE(t.resting());
    EXPECT_TRUE(Game::shown(t.g.gm().winObj));
}

}  // namespace
