// Level 11 on the real template: the three outcomes of the walk, a bridge
// laid while he walks or while the closing delay runs, and the droppings
// that a tapped bird leaves.
#include "levels/level11.h"

#include <algorithm>

#include "core_fixture.h"

using namespace tk;
using namespace tk::testing;

namespace {

constexpr float kFalling = 9.8f;

struct Level11Game {
    Game g;
    level11* lv = nullptr;

    Level11Game() { lv = g.playRealLevel<level11>(10); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) g.e().runFrame(1 / 60.f);
    }
    Object& walker() { return *lv->player.object(); }
    Object& plank(size_t k) { return *lv->wooden[k].object(); }
    static float gravity(Object& o) { return o.body() ? o.body()->gravityScale : -1; }
    // A finger takes the bridge out of the tray, rests it over the gorge
    // for a few frames and lets go.
    void layBridge(int number) {
        Object* bridge = nullptr;
        g.e().scene().forEachObject([&](Object& o) {
            auto* c = o.getComponent<level11_Catch>();
            if (c && c->index == number) bridge = &o;
        });
        ASSERT_NE(bridge, nullptr);
        const Vec3 from = bridge->position();
        const Vec3 to = g.e().scene().firstComponent(level11_Tri::kName)->object().position();
        pointer(PointerInput::Kind::Down, from);
        pointer(PointerInput::Kind::Move, to);
        frames(3);
        pointer(PointerInput::Kind::Up, to);
        frames(2);
    }
    void pointer(PointerInput::Kind k, Vec3 p) {
        g.e().input().pointer({k, 0, {p.x, p.y}});
        frames(1);
    }
    // Frames until the outcome is fixed (the walk ends), at most limit.
    int walkUntilItEnds(int limit) {
        lv->btnWalk->click();
        int n = 0;
        do {
            frames(1);
            ++n;
        } while (lv->isWalk && n < limit);
        return n;
    }
    int droppings() {
        int n = 0;
        g.e().scene().forEachObject([&](Object& o) {
            if (o.getComponent<level11_Faeces>()) ++n;
        });
        return n;
    }
    bool won() { return Game::shown(g.gm().winObj); }
    bool lost() { return Game::shown(g.gm().failObj); }
};

// Where each bridge lets the walk end, what falls, and the result 1.5 s on.
TEST(Level11, EachBridgeEndsTheWalkAtItsOwnPlace) {
    struct Case {
        int bridge;
        float endsAtOrPast;
        bool heFalls, planksFall, wins;
    };
    const Case cases[] = {
        {0, -30, true, false, false},
        {2, 23, true, true, false},
        {1, 116, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bridge);
        Level11Game t;
        ASSERT_NE(t.lv, nullptr);
        ASSERT_EQ(t.lv->wooden.size(), 2u);
        if (c.bridge) t.layBridge(c.bridge);
        EXPECT_EQ(t.lv->index, c.bridge);
        EXPECT_LT(t.walker().localPosition().x, -30) << "starts where no outcome fires";
        t.walkUntilItEnds(600);
        EXPECT_FALSE(t.lv->isWalk);
        const float x = t.walker().localPosition().x;
        EXPECT_GE(x, c.endsAtOrPast);
        // Stepping two a frame, he ends within one step of the mark.
        if (c.bridge != 1) {
            EXPECT_LT(x, c.endsAtOrPast + 2);
        }
        EXPECT_EQ(Level11Game::gravity(t.walker()), c.heFalls ? kFalling : 0);
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(Level11Game::gravity(t.plank(k)), c.planksFall ? kFalling : 0);
            const float tilt = c.planksFall ? (k == 0 ? 340.f : 20.f) : 0.f;
            EXPECT_NEAR(t.plank(k).eulerAngles().z, tilt, 0.01f);
        }
        // No further step once it has ended.
        t.frames(1);
        if (!c.heFalls) {
            EXPECT_EQ(t.walker().localPosition().x, x);
        }
        t.frames(80);
        EXPECT_FALSE(t.won() || t.lost()) << "the closing delay is 1.5 s";
        t.frames(12);
        EXPECT_EQ(t.won(), c.wins);
        EXPECT_EQ(t.lost(), !c.wins);
    }
}

// The walk and the result follow the bridge of the moment.
TEST(Level11, ARainbowLaidLateStillCounts) {
    {
        SCOPED_TRACE("laid while he walks: he glides on from where he is");
        Level11Game t;
        ASSERT_NE(t.lv, nullptr);
        t.lv->btnWalk->click();
        t.frames(20);
        const float x = t.walker().localPosition().x;
        EXPECT_LT(x, -30);
        t.layBridge(1);
        EXPECT_EQ(t.lv->index, 1);
        EXPECT_EQ(Level11Game::gravity(t.walker()), 0);
        t.frames(200);
        EXPECT_EQ(t.lv->playerIndex, 1);
        EXPECT_FALSE(t.lv->isWalk);
        EXPECT_GE(t.walker().localPosition().x, 116);
        t.frames(100);
        EXPECT_TRUE(t.won());
    }
    {
        SCOPED_TRACE("laid while he falls: the flag follows the rainbow");
        Level11Game t;
        ASSERT_NE(t.lv, nullptr);
        t.walkUntilItEnds(600);
        EXPECT_EQ(Level11Game::gravity(t.walker()), kFalling);
        t.frames(30);
        t.layBridge(1);
        t.frames(80);
        EXPECT_TRUE(t.won());
        EXPECT_FALSE(t.lost());
    }
}

// Every tap makes one dropping at the bird; each goes once below local
// y -236; a restart takes all that are left.
TEST(Level11, DroppingsComeOnePerTapAndGo) {
    Level11Game t;
    ASSERT_NE(t.lv, nullptr);
    Object* bird = t.lv->btnBrid.object();
    ASSERT_NE(bird, nullptr);
    const Vec3 at = bird->position();
    t.lv->btnBrid->click();
    t.frames(1);
    ASSERT_EQ(t.droppings(), 1);
    Object* first = nullptr;
    t.g.e().scene().forEachObject([&](Object& o) {
        if (o.getComponent<level11_Faeces>()) first = &o;
    });
    EXPECT_EQ(first->parent(), t.g.gc().levelPre.object());
    EXPECT_NEAR(first->position().x, at.x, 2.1f);  // the bird moved on by one step
    EXPECT_NEAR(first->position().y, at.y, 0.5f);

    // A burst of taps: 200 within a second, all made and all gone later.
    for (int i = 0; i < 200; ++i) {
        t.lv->btnBrid->click();
        if (i % 10 == 0) t.frames(1);
    }
    t.frames(1);
    EXPECT_EQ(t.droppings(), 201);
    int n = 0;
    float lowest = 0;
    while (t.droppings() > 0 && n < 600) {
        t.frames(1);
        ++n;
        t.g.e().scene().forEachObject([&](Object& o) {
            if (o.getComponent<level11_Faeces>()) lowest = std::min(lowest, o.localPosition().y);
        });
    }
    EXPECT_GE(lowest, -236) << "none is left below the line after its frame";
    EXPECT_LT(lowest, -200) << "they do fall that far";
    EXPECT_EQ(t.droppings(), 0);

    for (int i = 0; i < 20; ++i) t.lv->btnBrid->click();
    t.frames(1);
    EXPECT_EQ(t.droppings(), 20);
    t.g.gm().btnPause->click();
    t.g.gm().btnPauseRestart->click();
    t.frames(2);
    EXPECT_EQ(t.droppings(), 0);
}

}  // namespace
