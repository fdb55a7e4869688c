// Level 22 on the real template: the gesture from the physician's hand to
// the wrist, fed as a mouse (finger 0) and as a touch screen's first finger
// (finger 1), which is how the desktop and the phone drivers number them.
#include "levels/level22.h"

#include <gtest/gtest.h>

#include "core_fixture.h"

namespace tk::testing {
namespace {

class Level22 : public ::testing::Test {
protected:
    Game g;
    level22* lv = nullptr;

    void SetUp() override {
        g.reader->files.erase("Level/Level22.json");  // the real one from disk
        g.playLevel(21);
        find();
    }
    void find() {
        lv = static_cast<level22*>(g.e().scene().firstComponent("level22"));
        ASSERT_NE(lv, nullptr);
    }
    // A new copy of the level through the result dialog's restart button.
    void restart(Ref<Button>& btn) {
        btn->click();
        g.frame();
        find();
    }
    Vec3 at(const char* cls) {
        Component* c = g.e().scene().firstComponent(cls);
        return c ? c->object().position() : Vec3{};
    }
    void send(PointerInput::Kind k, int finger, Vec3 p) { g.e().input().pointer({k, finger, {p.x, p.y}}); }
    bool catShown() { return Game::shown(lv->imgCat); }
    bool queenDrawn() { return lv->imgTure && lv->imgTure->drawn; }
};

// A finger lifted from the screen sends its last move and its lift in one
// frame as often as not; the release must still see the hover it ends.
TEST_F(Level22, PulseTakenWithTheMouseAndOnATouchScreen) {
    struct Case {
        const char* what;
        int finger;
        bool liftWithLastMove;
    };
    const Case cases[] = {{"mouse", 0, false},
                          {"mouse, lift with the move", 0, true},
                          {"touch", 1, false},
                          {"touch, lift with the move", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(catShown());
        EXPECT_FALSE(queenDrawn());
        send(PointerInput::Kind::Down, c.finger, at("level22_Touch"));
        g.frame();
        send(PointerInput::Kind::Move, c.finger, at("level22_tri"));
        if (!c.liftWithLastMove) {
            g.frame();
            EXPECT_TRUE(lv->isEnter);
        }
        send(PointerInput::Kind::Up, c.finger, at("level22_tri"));
        g.frame();
        EXPECT_TRUE(lv->isWin);
        EXPECT_FALSE(lv->isEnter);  // the exit came after the release
        EXPECT_FALSE(catShown());
        EXPECT_TRUE(queenDrawn());
        EXPECT_FALSE(Game::shown(g.gm().winObj));
        g.frame(31);  // half a second
        EXPECT_TRUE(Game::shown(g.gm().winObj));
        EXPECT_FALSE(Game::shown(g.gm().failObj));
        restart(g.gm().btnWinRestart);
    }
}

TEST_F(Level22, ReleaseAwayFromTheWristOrHoverAloneDoesNothing) {
    LogCapture log;
    send(PointerInput::Kind::Down, 1, at("level22_Touch"));
    send(PointerInput::Kind::Move, 1, at("level22_tri"));
    send(PointerInput::Kind::Move, 1, at("level22_tri") + Vec3{0, 150, 0});
    send(PointerInput::Kind::Up, 1, at("level22_tri") + Vec3{0, 150, 0});
    g.frame();
    EXPECT_EQ(log.all(), "1\n");  // the press on the hand
    EXPECT_FALSE(lv->isWin);
    // A finger that starts on the wrist makes it hovered, but the release
    // goes nowhere: only the hand completes the gesture.
    send(PointerInput::Kind::Down, 1, at("level22_tri"));
    g.frame();
    EXPECT_TRUE(lv->isEnter);
    send(PointerInput::Kind::Up, 1, at("level22_tri"));
    g.frame(40);
    EXPECT_FALSE(lv->isEnter);
    EXPECT_FALSE(lv->isWin);
    EXPECT_TRUE(catShown());
    EXPECT_FALSE(queenDrawn());
    EXPECT_FALSE(Game::shown(g.gm().winObj));
    EXPECT_EQ(log.all(), "1\n");
}

// Tapped at its centre, as a finger does: nothing in the picture may lie
// over an offer and take the press from it.
TEST_F(Level22, EachWrongOfferLosesAndShowsItsCross) {
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        LogCapture log;
        const Vec3 centre = lv->btnA[static_cast<size_t>(i)].object()->position();
        send(PointerInput::Kind::Down, 1, centre);
        send(PointerInput::Kind::Up, 1, centre);
        g.frame();
        EXPECT_EQ(log.all(), std::to_string(i) + "\n");
        for (int j = 0; j < 3; ++j) EXPECT_EQ(Game::shown(lv->imgWrong[static_cast<size_t>(j)]), i == j);
        EXPECT_TRUE(Game::shown(g.gm().failObj));
        restart(g.gm().btnFailRestart);
    }
}

TEST_F(Level22, OfferAfterThePulseIsIgnored) {
    send(PointerInput::Kind::Down, 0, at("level22_Touch"));
    send(PointerInput::Kind::Move, 0, at("level22_tri"));
    send(PointerInput::Kind::Up, 0, at("level22_tri"));
    g.frame();
    ASSERT_TRUE(lv->isWin);
    LogCapture log;
    lv->btnA[1]->click();
    g.frame(31);
    EXPECT_EQ(log.all(), "");
    EXPECT_FALSE(Game::shown(lv->imgWrong[1]));
    EXPECT_TRUE(Game::shown(g.gm().winObj));
    EXPECT_FALSE(Game::shown(g.gm().failObj));
}

}  // namespace
}  // namespace tk::testing
