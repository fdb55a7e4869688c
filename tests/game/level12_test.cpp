// Level 12 on its own template: the gust of three pictures, the fan let go
// or slid off, the exact limits of the escape, and the gust and the
// balloon that stand still under a dialog that stopped time.
#include "levels/level12.h"

#include "core_fixture.h"

using namespace tk;
using namespace tk::testing;

namespace {

struct Level12Play {
    Game g;
    level12* level = nullptr;
    Object* balloon = nullptr;

    Level12Play() {
        g.reader->files.erase("Level/Level12.json");
        g.playLevel(11);
        level = static_cast<level12*>(g.e().scene().firstComponent(level12::kName));
        if (level) balloon = level->target.object();
    }
    // The one wind picture shown, or -1 for none or several.
    int windShown() const {
        int shown = -1;
        for (size_t k = 0; k < level->imgWind.size(); ++k) {
            if (!Game::shown(level->imgWind[k])) continue;
            if (shown >= 0) return -1;
            shown = static_cast<int>(k);
        }
        return shown;
    }
    Vec3 fanCentre() { return level->object().findDescendant("Fan")->position(); }
    void finger(PointerInput::Kind kind, Vec3 at) { g.e().input().pointer({kind, 0, {at.x, at.y}}); }
};

TEST(Level12, AGustIsThreePicturesThenOneFrameOfNoChange) {
    Level12Play p;
    ASSERT_TRUE(p.level && p.balloon);
    EXPECT_EQ(p.windShown(), -1);
    const Vec3 start = p.balloon->localPosition();
    p.finger(PointerInput::Kind::Down, p.fanCentre());
    // Sixteen frames a second: exact 1/16 s steps land clear of the 0.3,
    // 0.6 and 0.9 bounds, five frames a picture. The sixteenth frame only
    // restarts the gust (picture 2 stays).
    const int expected[] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 0, 0};
    for (size_t i = 0; i < std::size(expected); ++i) {
        p.g.e().runFrame(0.0625f);
        EXPECT_EQ(p.windShown(), expected[i]) << "frame " << i;
        if (i == 15) {
            EXPECT_EQ(p.level->t, 0.0f);
        }
    }
    // Each of those frames blew it 0.6 a 60th of a second to the left, and not up.
    const float frames = static_cast<float>(std::size(expected));
    EXPECT_NEAR(p.balloon->localPosition().x, start.x - 0.6f * (0.0625f * 60) * frames, 1e-3);
    EXPECT_FLOAT_EQ(p.balloon->localPosition().y, start.y);
}

TEST(Level12, LettingGoOrSlidingOffCalmsTheWindInThatFrame) {
    struct Case {
        const char* name;
        PointerInput::Kind kind;
        Vec3 offset;
    };
    const Case cases[] = {
        {"release on the fan", PointerInput::Kind::Up, {0, 0, 0}},
        {"slide off the fan", PointerInput::Kind::Move, {0, -200, 0}},
    };
    for (const Case& c : cases) {
        Level12Play p;
        ASSERT_TRUE(p.level && p.balloon);
        p.finger(PointerInput::Kind::Down, p.fanCentre());
        p.g.frame(30);
        ASSERT_TRUE(p.level->isClick) << c.name;
        ASSERT_NE(p.windShown(), -1) << c.name;
        const Vec3 before = p.balloon->localPosition();
        p.finger(c.kind, p.fanCentre() + c.offset);
        p.g.frame();
        EXPECT_FALSE(p.level->isClick) << c.name;
        EXPECT_EQ(p.windShown(), -1) << c.name;
        EXPECT_EQ(p.level->t, 0.0f) << c.name;
        EXPECT_FLOAT_EQ(p.balloon->localPosition().x, before.x) << c.name;
        EXPECT_NEAR(p.balloon->localPosition().y, before.y + 0.6f, 1e-4) << c.name;
    }
}

TEST(Level12, TheEscapeLimitsAreInclusive) {
    // Wind on keeps y exactly where it is put, wind off keeps x.
    struct Case {
        float x, y;
        bool wind;
        bool lost;
    };
    const Case cases[] = {
        {60, 150, true, true},
        {60, 149.99f, true, false},
        {-525, 0, false, true},
        {-524.99f, 0, false, false},
    };
    for (const Case& c : cases) {
        Level12Play p;
        ASSERT_TRUE(p.level && p.balloon);
        p.balloon->setLocalPosition({c.x, c.y, 0});
        p.level->isClick = c.wind;
        p.g.frame(2);
        EXPECT_EQ(Game::shown(p.g.gm().failObj), c.lost) << c.x << ", " << c.y;
        EXPECT_FALSE(Game::shown(p.g.gm().winObj));
    }
}

// The fan held on under the dialog: the gust keeps its picture and its
// time, and blows the balloon nowhere; closed, both go on.
TEST(Level12, UnderThePauseDialogTheFanHeldBlowsNothing) {
    Level12Play p;
    ASSERT_TRUE(p.level && p.balloon);
    p.finger(PointerInput::Kind::Down, p.fanCentre());
    p.g.frame(10);
    p.g.gm().btnPause->click();
    p.g.frame();
    ASSERT_TRUE(Game::shown(p.g.gm().PauseObj));
    ASSERT_EQ(p.g.timeScale(), 0.0f);
    ASSERT_TRUE(p.level->isClick);
    const Vec3 at = p.balloon->localPosition();
    const float t = p.level->t;
    const int picture = p.windShown();
    p.g.frame(600);
    EXPECT_EQ(p.balloon->localPosition(), at);
    EXPECT_EQ(p.level->t, t);
    EXPECT_EQ(p.windShown(), picture);
    EXPECT_FALSE(Game::shown(p.g.gm().failObj));
    p.g.gm().btnPauseClose->click();
    p.g.frame(2);
    EXPECT_LT(p.balloon->localPosition().x, at.x);
    EXPECT_GT(p.level->t, t);
}

}  // namespace
