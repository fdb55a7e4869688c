// Pointer events to objects: each finger's press goes to the topmost
// graphic under it that takes presses, its release to the object that got
// the press, enter and exit along the hit object's ancestors, and a click
// to a button pressed and released on it.
#pragma once
#include <map>
#include <vector>

#include "platform/input.h"
#include "platform/motion.h"
#include "platform/scene/object.h"

namespace tk {

class Scene;

class PointerDispatch {
public:
    // Motion shows a held button and where a finger touched.
    PointerDispatch(Scene& scene, Input& input, Motion& motion) : scene_(scene), input_(input), motion_(motion) {}

    // The frame's queued pointer events, in order.
    void dispatch();

private:
    struct FingerState {
        ObjectHandle pressTarget, pressButton;
        std::vector<ObjectHandle> hover;  // hit object and its ancestors
        Vec3 pos;
    };
    Scene& scene_;
    Input& input_;
    Motion& motion_;
    std::map<int, FingerState> fingers_;
};

}  // namespace tk
