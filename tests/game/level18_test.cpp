// Level 18 on the real template: which swipes push a crate, the masses they
// leave, the second finger, the gate, and that the physics slides the
// crates the same way on every run.
#include "levels/level18.h"

#include <cmath>
#include <string>

#include "core_fixture.h"

using namespace tk;
using namespace tk::testing;

namespace {

// One physics step a frame.
constexpr float kDt = 0.02f;

struct Level18Game {
    Game g;
    level18* lv = nullptr;
    LogCapture log;

    Level18Game() { lv = g.playRealLevel<level18>(17); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) g.e().runFrame(kDt);
    }
    Object& block(const std::string& name) {
        for (auto& c : lv->cube)
            if (c.object() && c.object()->name == name) return *c.object();
        throw std::runtime_error("no block " + name);
    }
    Vec3 at(const std::string& name) { return block(name).position(); }
    float mass(const std::string& name) { return block(name).body()->mass; }
    void finger(PointerInput::Kind k, Vec3 p, int id = 0) { g.e().input().pointer({k, id, {p.x, p.y}}); }
    // Pressed at the block's centre, glided by (dx, dy), released there.
    void swipe(const std::string& name, float dx, float dy) {
        const Vec3 from = at(name), to = from + Vec3(dx, dy);
        finger(PointerInput::Kind::Down, from);
        frames(1);
        finger(PointerInput::Kind::Move, to);
        frames(1);
        finger(PointerInput::Kind::Up, to);
        frames(1);
    }
    int logged124() const {
        int n = 0;
        for (auto& l : log.lines) n += l == "124";
        return n;
    }
};

const char* const kBlocks[] = {"Cart", "CrateA", "CrateB", "CrateC", "CrateD"};

TEST(Level18, OnlyASwipeAlongTheBlocksAxisPushesIt) {
    // CrateA slides up and down, CrateD left and right; both have room to go.
    struct Case {
        const char* what;
        const char* block;
        float dx, dy;
        bool pushed;
        bool logs;
    };
    const Case cases[] = {
        {"upright crate swiped down", "CrateA", 0, -90, true, true},
        {"lying crate swiped left", "CrateD", -90, 0, true, false},
        {"lying crate swiped right", "CrateD", 90, 0, true, false},
        {"upright crate swiped sideways", "CrateA", 90, 0, false, false},
        {"lying crate swiped down", "CrateD", 0, -90, false, false},
        {"a release where it was pressed", "CrateD", 0, 0, false, false},
        {"an exact diagonal", "CrateD", -50, 50, false, false},
        {"one pixel more across than up", "CrateD", -51, 50, true, false},
        {"one pixel more down than across", "CrateA", 50, -51, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level18Game t;
        ASSERT_NE(t.lv, nullptr);
        ASSERT_EQ(t.lv->cube.size(), 5u);
        const Vec3 before = t.at(c.block);
        t.swipe(c.block, c.dx, c.dy);
        EXPECT_FALSE(t.lv->currentCube.object()) << "the swipe is over either way";
        t.frames(30);
        const float moved = std::sqrt((t.at(c.block) - before).sqrMagnitude());
        if (c.pushed) {
            EXPECT_GT(moved, 20.0f);
        } else {
            EXPECT_LT(moved, 0.01f);
        }
        EXPECT_EQ(t.logged124(), c.logs ? 1 : 0);
        // Pushed or not: the selected block light, every other one heavy.
        for (const char* b : kBlocks) EXPECT_FLOAT_EQ(t.mass(b), b == std::string(c.block) ? 0.1f : 999.0f) << b;
        EXPECT_FALSE(Game::shown(t.g.gm().winObj));
    }
}

TEST(Level18, ASecondFingerOnAnotherBlockIsIgnored) {
    Level18Game t;
    ASSERT_NE(t.lv, nullptr);
    const Vec3 d = t.at("CrateD"), a = t.at("CrateA");
    t.finger(PointerInput::Kind::Down, d, 0);
    t.frames(1);
    t.finger(PointerInput::Kind::Down, a, 1);
    t.frames(1);
    EXPECT_EQ(t.lv->currentCube.object(), &t.block("CrateD"));
    // The second finger lifting is not the primary pointer's release.
    t.finger(PointerInput::Kind::Move, a + Vec3(0, -90), 1);
    t.finger(PointerInput::Kind::Up, a + Vec3(0, -90), 1);
    t.frames(1);
    EXPECT_EQ(t.lv->currentCube.object(), &t.block("CrateD"));
    t.finger(PointerInput::Kind::Move, d + Vec3(-90, 0), 0);
    t.finger(PointerInput::Kind::Up, d + Vec3(-90, 0), 0);
    t.frames(40);
    EXPECT_LT(t.at("CrateD").x, d.x - 20);
    EXPECT_NEAR(t.at("CrateA").y, a.y, 0.01f);
    EXPECT_EQ(t.logged124(), 0);
}

TEST(Level18, TheCartAtTheGateWinsEvenWhileASwipeIsUnderWay) {
    Level18Game t;
    ASSERT_NE(t.lv, nullptr);
    t.finger(PointerInput::Kind::Down, t.at("CrateB"));
    t.frames(1);
    ASSERT_TRUE(t.lv->currentCube.object());
    Object& cart = t.block("Cart");
    ASSERT_EQ(cart.tag, "Tri");
    const Vec3 gate = t.lv->object().findDescendant("Gate")->position();
    cart.setPosition({gate.x, cart.position().y, 0});
    t.frames(2);
    EXPECT_TRUE(Game::shown(t.g.gm().winObj));
}

// The hint's swipes, twice: the cart gets out, and every block ends where
// it ended the first time (a fixed step and no randomness).
TEST(Level18, TheHintsSwipesSolveItTheSameWayEveryTime) {
    std::vector<Vec3> ends[2];
    for (auto& end : ends) {
        Level18Game t;
        ASSERT_NE(t.lv, nullptr);
        // About a hundred pixels a second: a crate crosses the storehouse in
        // two or three seconds, the cart is out of the gate in four.
        const struct {
            const char* block;
            float dx, dy;
            int frames;
        } swipes[] = {{"CrateD", -90, 0, 150}, {"CrateA", 0, -90, 150}, {"CrateC", 0, -90, 150}, {"Cart", 90, 0, 250}};
        for (auto& s : swipes) {
            t.swipe(s.block, s.dx, s.dy);
            t.frames(s.frames);
        }
        EXPECT_TRUE(Game::shown(t.g.gm().winObj));
        for (const char* b : kBlocks) end.push_back(t.at(b));
        // Each crate rests against a wall or a crate, on its own line.
        EXPECT_NEAR(t.at("CrateD").x, 240 + 61, 1.0f);
        EXPECT_NEAR(t.at("CrateA").y, 40 + 61, 1.0f);
        EXPECT_NEAR(t.at("CrateC").y, 40 + 93, 1.0f);
        EXPECT_NEAR(t.at("CrateC").x, 528, 0.01f);
        EXPECT_GT(t.at("Cart").x, 480 + 164) << "on its way down the road";
    }
    for (size_t i = 0; i < ends[0].size(); ++i) EXPECT_EQ(ends[0][i], ends[1][i]) << kBlocks[i];
}

}  // namespace
