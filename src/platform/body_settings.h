// A physics body's settings, one struct from the template through the
// object's body part to the physics world.
#pragma once

namespace tk {

struct BodySettings {
    float mass = 1;
    float gravityScale = 1;
    float linearDamping = 0;  // "damping" in a template
    bool fixedRotation = false;
    float friction = 0.2f;  // against other colliders it slides along
    // A held axis: the body moves only along the other one (both: not at
    // all); fixed when the body is made.
    bool freezeX = false, freezeY = false;
};

}  // namespace tk
