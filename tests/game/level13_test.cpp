// Level 13 on the real template: the mass the traveller is given while
// steered and once let go is the one the physics moves him with.
#include "core_fixture.h"
#include "levels/level13.h"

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

}  // namespace
