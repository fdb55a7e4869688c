// Level 14 on its own template: which word swaps at which place, and the
// kick that follows the words while the result is judged by the words alone
// when the two seconds are up.
#include "levels/level14.h"

#include "core_fixture.h"

using namespace tk;
using namespace tk::testing;

namespace {

struct Level14Play {
    Game g;
    level14* level = nullptr;

    Level14Play() { level = g.playRealLevel<level14>(13); }
    Object* find(const char* name) { return level->object().findDescendant(name); }
    // The word is put over the place, then taken off it to a spot that is
    // no place at all: the contact with the place ends there, as after a drop.
    void visit(Object& word, const Object& place, bool held) {
        const Vec3 start = word.position();
        word.setPosition(place.position());
        g.frame(3);
        g.gc().isCatch = held;
        word.setPosition(start + Vec3{0, -150, 0});
        g.frame(3);
        g.gc().isCatch = false;
        word.setPosition(start);
        g.frame(3);
    }
    bool drawn(const char* name) { return find(name)->image()->drawn; }
    float ballX() { return level->btnBall.object()->position().x; }
};

TEST(Level14, OnlyTheOtherWordSwapsAtAPlaceAndOnlyWhenLetGo) {
    struct Case {
        const char* word;
        const char* place;
        bool held;
        bool swaps;
    };
    const Case cases[] = {
        {"WordRight", "PlaceLeft", false, true}, {"WordLeft", "PlaceRight", false, true},
        {"WordLeft", "PlaceLeft", false, false}, {"WordRight", "PlaceRight", false, false},
        {"WordRight", "PlaceLeft", true, false},
    };
    for (const Case& c : cases) {
        Level14Play p;
        ASSERT_TRUE(p.level);
        const std::string name = std::string(c.word) + " at " + c.place + (c.held ? ", held" : "");
        p.visit(*p.find(c.word), *p.find(c.place), c.held);
        EXPECT_EQ(p.level->isRight, c.swaps) << name;
        EXPECT_EQ(p.find("WordLeft")->activeSelf(), !c.swaps) << name;
        EXPECT_EQ(p.find("WordRight")->activeSelf(), !c.swaps) << name;
        EXPECT_EQ(p.drawn("SwappedLeft"), c.swaps) << name;
        EXPECT_EQ(p.drawn("SwappedRight"), c.swaps) << name;
    }
}

TEST(Level14, TheKickFollowsTheWordsAndTheWordsAtTheEndDecide) {
    struct Case {
        const char* name;
        bool swapFirst, swapLate;
        bool ballGoesRight, won;
    };
    const Case cases[] = {
        {"kicked as written", false, false, false, false},
        {"swapped, then kicked", true, false, true, true},
        {"kicked, then swapped", false, true, false, true},
    };
    for (const Case& c : cases) {
        Level14Play p;
        ASSERT_TRUE(p.level);
        auto swap = [&] { p.visit(*p.find("WordLeft"), *p.find("PlaceRight"), false); };
        if (c.swapFirst) swap();
        const float x = p.ballX();
        p.level->btnBall->click();
        p.g.frame(20);
        EXPECT_EQ(p.ballX() > x + 50, c.ballGoesRight) << c.name;
        EXPECT_EQ(p.ballX() < x - 50, !c.ballGoesRight) << c.name;
        int frames = 20;
        if (c.swapLate) {
            swap();
            frames += 9;
        }
        p.g.frame(114 - frames);  // 1.9 s since the kick
        EXPECT_FALSE(Game::shown(p.g.gm().winObj) || Game::shown(p.g.gm().failObj)) << c.name;
        p.g.frame(10);
        EXPECT_EQ(Game::shown(p.g.gm().winObj), c.won) << c.name;
        EXPECT_EQ(Game::shown(p.g.gm().failObj), !c.won) << c.name;
    }
}

}  // namespace
