// Level 24: the physician is handed a bowl of poison for the queen. Poured
// into the chamber pot instead, the medicine is gone and he walks out of
// the door, which opens as he comes near. The level cannot be lost.
#pragma once
#include <vector>

#include "levels/building_blocks.h"

namespace tk {

class level24 : public Component {
public:
    static constexpr const char* kName = "level24";
    static void describe(Fields<level24>& f);

    bool isOver = false;  // the medicine has been poured away
    Ref<Object> player;
    Ref<Object> imgCloseDoor;  // also where the player walks to, hidden or not
    Ref<Object> imgOpenDoor;

    void onCreate() override;
    void onUpdate() override;
};

// The bowl: dragged like the others, but put back by every frame in which
// it is not held rather than by the release; it pours itself out the moment
// it touches the pot.
class level24_Catch : public DragComponent {
public:
    static constexpr const char* kName = "level24_Catch";
    static void describe(Fields<level24_Catch>& f);

    std::vector<Ref<Object>> imga;  // the full bowl's pictures
    std::vector<Ref<Object>> imgb;  // the poured-out pictures
    Ref<level24> level;

    void onUpdate() override;
    void onPointerUp(const PointerEvent&) override;
    void onContactBegin(Object& other) override;
};

// The door's sensor: opens the door when the walking player reaches it.
class level24_Tri : public Component {
public:
    static constexpr const char* kName = "level24_Tri";
    static void describe(Fields<level24_Tri>& f);

    Ref<Object> imgCloseDoor;
    Ref<Object> imgOpenDoor;

    void onContactBegin(Object& other) override;
};

}  // namespace tk
