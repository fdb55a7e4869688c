// Level 13: the last stretch of mountain road to the capital, a small maze.
// The traveller is steered like a joystick: press anywhere and slide the
// finger the way he should go.
#pragma once
#include "levels/building_blocks.h"

namespace tk {

// On the traveller, who carries a 2D physics body; the maze walls are solid
// colliders that stop the body wherever it is asked to go. A finger close
// to an axis steers straight along it; once a hedge has stopped him there,
// the way the finger leans past it slides him along the hedge until the
// way is open.
class level13_Move : public Component {
public:
    static constexpr const char* kName = "level13_Move";
    static void describe(Fields<level13_Move>& f);

    Vec3 startPos;        // the pointer at the last press; zero after a release
    Ref<Body> body;       // the traveller's own body
    Vec2 movePos;         // where the body is asked to be after the next step
    Vec2 lastPos;         // where he stood in the frame before
    Vec2 rolled;          // how he last moved, in the last frame that he moved at all
    float stuckTime = 0;  // seconds he has been steered straight and not got on

    void onCreate() override;
    void onUpdate() override;

private:
    void steer(Vec3 pointer);
    void watchProgress(Vec3 here, Vec2 way, float step);
};

// The city gate: the traveller walking in wins.
class level13_Tri : public Component {
public:
    static constexpr const char* kName = "level13_Tri";
    static void describe(Fields<level13_Tri>&) {}

    void onContactBegin(Object& other) override;
};

}  // namespace tk
