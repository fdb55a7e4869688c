// Level 13 on the real template: the mass the traveller is given while
// steered and once let go is the one the physics moves him with, and a
// finger held under a dialog that stopped time steers nowhere.
#include "levels/level13.h"

#include "core_fixture.h"

using namespace tk;
using namespace tk::testing;

namespace {

TEST(Level13, SteeredLightAndLetGoHeavyInThePhysicsToo) {
    Game g;
    level13_Move* move = g.playRealLevel<level13_Move>(12);
    ASSERT_NE(move, nullptr);
    Object& traveller = move->object();
    ASSERT_TRUE(traveller.body() && traveller.collider());
    auto physicsMass = [&] { return g.e().physics().mass(traveller.collider()->bodyId); };
    auto finger = [&](PointerInput::Kind k, Vec2 p) {
        g.e().input().pointer({k, 0, p});
        g.e().runFrame(0.02f);
    };
    finger(PointerInput::Kind::Down, {600, 100});
    finger(PointerInput::Kind::Move, {700, 100});
    EXPECT_FLOAT_EQ(physicsMass(), 1);
    finger(PointerInput::Kind::Up, {700, 100});
    g.e().runFrame(0.02f);
    EXPECT_FLOAT_EQ(physicsMass(), 999);
}

// Before, each paused frame asked for a pixel beyond where he stood, and he
// took that pixel once time ran again.
TEST(Level13, UnderThePauseDialogAHeldFingerAsksForNoStep) {
    Game g;
    level13_Move* move = g.playRealLevel<level13_Move>(12);
    ASSERT_NE(move, nullptr);
    Object& traveller = move->object();
    auto finger = [&](PointerInput::Kind k, Vec2 p) { g.e().input().pointer({k, 0, p}); };
    finger(PointerInput::Kind::Down, {600, 100});
    g.frame();
    finger(PointerInput::Kind::Move, {700, 200});
    g.frame(10);
    g.gm().btnPause->click();
    g.frame();
    ASSERT_EQ(g.timeScale(), 0.0f);
    const Vec3 at = traveller.position();
    g.frame(600);
    EXPECT_EQ(traveller.position(), at);
    EXPECT_FLOAT_EQ(move->movePos.x, at.x);
    EXPECT_FLOAT_EQ(move->movePos.y, at.y);
    g.gm().btnPauseClose->click();
    g.frame();
    EXPECT_FLOAT_EQ(move->movePos.x, traveller.position().x + 1);
}

}  // namespace
