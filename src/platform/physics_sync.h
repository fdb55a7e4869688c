// The scene and the physics world kept in step: colliders become bodies
// when first shown, code moves reach the bodies before a step, the bodies'
// moves come back after it, and then its contact reports go out.
#pragma once
#include <cstdint>
#include <map>

#include "platform/scene/object.h"

namespace tk {

class PhysicsWorld;
class Scene;

class PhysicsSync {
public:
    PhysicsSync(Scene& scene, PhysicsWorld& physics) : scene_(scene), physics_(physics) {}

    // As many fixed steps as the scaled frame time holds, each followed by
    // its contact reports.
    void advance(float scaledDeltaTime);
    // Its body leaves the physics world.
    void objectLeaving(Object& o);
    // Physics steps run since the start.
    uint64_t steps() const { return steps_; }

private:
    void syncBodies();
    void pullDynamicBodies();
    void deliverContacts();

    Scene& scene_;
    PhysicsWorld& physics_;
    float clock_ = 0;
    uint64_t steps_ = 0;
    std::map<int, ObjectHandle> bodies_;
};

}  // namespace tk
