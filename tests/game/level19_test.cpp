// Level 19 on its real template: the one timer that first counts the wait
// for the physician and then the time since the door was locked, and the
// robber and the dog who run a pixel a 60th of a second, but not paused.
#include "levels/level19.h"

#include "core_fixture.h"

namespace tk::testing {
namespace {

constexpr float kDt = 1 / 60.f;

class Level19 : public ::testing::Test {
protected:
    Game g;
    level19* lv = nullptr;

    void SetUp() override {
        lv = g.playRealLevel<level19>(18);
        ASSERT_NE(lv, nullptr);
    }
    Object& node(const std::string& name) { return *g.holder()->findDescendant(name); }
    Vec2 at(const std::string& name) {
        Vec3 p = node(name).position();
        return {p.x, p.y};
    }
    void pointer(PointerInput::Kind k, Vec2 p) { g.e().input().pointer({k, 0, p}); }
    // As a finger does it: over the lock, a moment's rest, then let go.
    void dropKeyOnLock() {
        pointer(PointerInput::Kind::Down, at("Key"));
        g.frame();
        pointer(PointerInput::Kind::Move, at("Lock"));
        g.frame(3);
        pointer(PointerInput::Kind::Up, at("Lock"));
        for (int i = 0; i < 5 && !lv->isLocked; ++i) g.frame();
        ASSERT_TRUE(lv->isLocked);
    }
    bool winShown() { return Game::shown(g.gm().winObj); }
};

TEST_F(Level19, KeyTurnedEarlyRunsTheWaitTwiceAsFastAndWinsPastThreeAndAHalf) {
    while (lv->timer < 0.3f) g.frame();
    dropKeyOnLock();
    ASSERT_LT(lv->timer, 0.45f);
    ASSERT_GT(lv->timer, 0.35f);
    bool sawDouble = false, sawSingle = false;
    while (lv->timer <= 3.5f) {
        const float before = lv->timer;
        g.frame();
        EXPECT_NEAR(lv->timer - before, before < 1 ? 2 * kDt : kDt, 1e-5f) << "from " << before;
        (before < 1 ? sawDouble : sawSingle) = true;
        if (lv->timer <= 3.5f) {
            ASSERT_FALSE(winShown()) << "at " << lv->timer;
        }
    }
    EXPECT_TRUE(sawDouble && sawSingle);
    // The controller looks at the flag in the next frame.
    EXPECT_FALSE(winShown());
    g.frame();
    EXPECT_TRUE(winShown());
    EXPECT_EQ(g.gm().txtWin->text, "总算躲过一劫！");
}

TEST_F(Level19, AfterTenSecondsTheRobberIsGoneAndTheDogStaysPut) {
    dropKeyOnLock();
    while (lv->timer < 10.0f) g.frame();
    g.frame();
    EXPECT_FALSE(lv->imgRobber);
    ASSERT_TRUE(lv->imgDog);
    const Vec3 dog = node("Dog").position();
    g.frame(10);
    EXPECT_EQ(node("Dog").position(), dog);
}

TEST_F(Level19, PausedTheWaitTheWalkAndTheRunStandStill) {
    g.frame(90);  // past the first second: he is on his way
    dropKeyOnLock();
    g.gm().btnPause->click();
    g.frame();
    ASSERT_EQ(g.timeScale(), 0.f);
    const float timer = lv->timer;
    const Vec3 hero = node("Hero").position();
    const Vec3 robber = node("Robber").position(), dog = node("Dog").position();
    for (int n = 1; n <= 30; ++n) {
        g.frame();
        EXPECT_EQ(lv->timer, timer);
        EXPECT_EQ(node("Hero").position(), hero);
        EXPECT_EQ(node("Robber").position(), robber);
        EXPECT_EQ(node("Dog").position(), dog);
    }
    EXPECT_FALSE(winShown());
    g.gm().btnPauseClose->click();
    g.frame(30);
    EXPECT_NEAR(node("Robber").position().x, robber.x - 30, 1e-3f);
    EXPECT_NEAR(node("Dog").position().x, dog.x - 30, 1e-3f);
    EXPECT_EQ(node("Robber").position().y, robber.y);
}

}  // namespace
}  // namespace tk::testing
