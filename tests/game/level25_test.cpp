// Level 25 on the real template: where each walk counts as arrived. Wei
// switches waypoints at one pixel from a door, the physician only inside it.
#include "levels/level25.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core_fixture.h"

namespace tk::testing {
namespace {

class Level25 : public ::testing::Test {
protected:
    Game g;
    level25* lv = nullptr;

    void SetUp() override {
        lv = g.playRealLevel<level25>(24);
        ASSERT_NE(lv, nullptr);
        lv->isOne = true;
        lv->isWin = true;  // the guard is paid: leaving his zone is no failure here
    }
    Vec3 doorZero() { return lv->imgClose[0].object()->position(); }
};

TEST_F(Level25, WeiTurnsForDoorOneAtOnePixelFromDoorZero) {
    Object& wei = *lv->imgQ.object();
    wei.setPosition(doorZero() + Vec3{1, 0, 0});
    g.frame();
    EXPECT_FALSE(Game::shown(lv->imgClose[1]));
    EXPECT_TRUE(Game::shown(lv->imgOpen[1]));
    EXPECT_FLOAT_EQ(wei.position().x, doorZero().x + 2);  // already a step toward door 1
}

TEST_F(Level25, PhysicianStepsOnAtOnePixelAndTurnsInsideDoorZero) {
    g.e().scene().destroy(lv->imgQ.object());
    g.frame();
    ASSERT_FALSE(lv->imgQ);
    Object& physician = *lv->imgP.object();
    physician.setPosition(doorZero() + Vec3{1, 0, 0});
    g.frame();
    EXPECT_EQ(physician.position(), doorZero());
    EXPECT_TRUE(Game::shown(lv->imgClose[2]));
    g.frame();
    EXPECT_FALSE(Game::shown(lv->imgClose[2]));
    EXPECT_EQ(physician.position(), doorZero());  // no step in the frame of the turn
}

// The physician walks out of Wei's zone and out of the guard's: one 421 for
// each, paid or not; only the unpaid walk out of the guard's sight loses.
TEST(Level25Walk, EachZoneThePhysicianLeavesLogs421) {
    struct Case {
        const char* what;
        bool paid;
    };
    const Case cases[] = {{"paid", true}, {"unpaid", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        auto* lv = g.playRealLevel<level25>(24);
        ASSERT_NE(lv, nullptr);
        lv->isOne = true;
        lv->isWin = c.paid;
        LogCapture log;
        for (int n = 0; n < 60 * 20 && lv->imgP; ++n) g.frame();
        g.frame();  // the dialog comes a frame after the result
        EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "421"), 2);
        EXPECT_EQ(!lv->imgP, c.paid);  // unpaid, he waits at the gate
        EXPECT_EQ(Game::shown(g.gm().winObj), c.paid);
        EXPECT_EQ(Game::shown(g.gm().failObj), !c.paid);
        if (!c.paid) {
            EXPECT_EQ(g.gm().txtFailed->text, "你不好好上班，想要什么去？！");
        }
    }
}

}  // namespace
}  // namespace tk::testing
