// Level 13: the last stretch of mountain road to the capital, a small maze.
// The traveller is steered like a joystick: press anywhere and slide the
// finger the way he should go.
#pragma once
#include "levels/building_blocks.h"

namespace tk {

// On the traveller, who carries a 2D physics body; the maze walls are solid
// colliders that stop the body wherever it is asked to go.
class level13_Move : public Component {
public:
    static constexpr const char* kName = "level13_Move";
    static void describe(Fields<level13_Move>& f);

    Vec3 startPos;   // the pointer at the last press; zero after a release
    Ref<Body> body;  // the traveller's own body
    Vec2 movePos;    // where the body is asked to be after the next step

    void onCreate() override;
    void onUpdate() override;

private:
    void steer(Vec3 pointer);
};

// The city gate: the traveller walking in wins.
class level13_Tri : public Component {
public:
    static constexpr const char* kName = "level13_Tri";
    static void describe(Fields<level13_Tri>&) {}

    void onContactBegin(Object& other) override;
};

}  // namespace tk
