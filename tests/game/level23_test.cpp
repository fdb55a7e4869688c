// Level 23 on the real template: hopping between the platforms, and the
// lightning that goes out on the ground or on the player.
#include "levels/level23.h"

#include <gtest/gtest.h>

#include "core_fixture.h"

namespace tk::testing {
namespace {

class Level23 : public ::testing::Test {
protected:
    Game g;
    level23* lv = nullptr;

    void SetUp() override { start(); }
    void start() {
        g.reader->files.erase("Level/Level23.json");  // the real one from disk
        g.playLevel(22);
        lv = static_cast<level23*>(g.e().scene().firstComponent("level23"));
        ASSERT_NE(lv, nullptr);
    }
    int bolts() {
        int n = 0;
        while (g.e().scene().firstComponent("level23_light", n)) ++n;
        return n;
    }
    void press(char platform) {
        Ref<Button>& b = platform == 'A' ? lv->btnTaiA : platform == 'B' ? lv->btnTaiB : lv->btnTaiC;
        b->click();
    }
};

TEST_F(Level23, AAndCAreReachedOnlyFromB) {
    struct Case {
        const char* buttons;
        int platform;
    };
    const Case cases[] = {{"", 1}, {"A", 0}, {"C", 2}, {"AC", 0}, {"CA", 2}, {"ABC", 2}, {"CBA", 0}, {"AB", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons);
        lv->playerPos = 1;  // back on B
        lv->player.object()->setPosition(lv->posDown[1].object()->position());
        for (const char* b = c.buttons; *b; ++b) press(*b);
        EXPECT_EQ(lv->playerPos, c.platform);
        EXPECT_EQ(lv->player.object()->position(), lv->posDown[static_cast<size_t>(c.platform)].object()->position());
    }
}

TEST_F(Level23, BoltsMissingThePlayerGoOutOnTheGround) {
    press('A');
    g.frame(62);  // the first strike: B and C
    EXPECT_EQ(lv->index, 1);
    EXPECT_EQ(bolts(), 2);
    g.frame(180);
    EXPECT_EQ(bolts(), 0);
    EXPECT_FALSE(Game::shown(g.gm().failObj));
}

// Under the fail dialog the strikes go on and the win step passes unheeded.
TEST_F(Level23, StrikesGoOnAfterTheResult) {
    g.frame(240);
    ASSERT_TRUE(Game::shown(g.gm().failObj));
    EXPECT_EQ(lv->index, 1);
    g.frame(60 * 25);
    EXPECT_GE(lv->index, 6);
    EXPECT_TRUE(Game::shown(g.gm().failObj));
    EXPECT_FALSE(Game::shown(g.gm().winObj));
    EXPECT_EQ(g.store().getInt("level23"), 0);
}

}  // namespace
}  // namespace tk::testing
