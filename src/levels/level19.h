// Level 19: night, a robber and his dog wait outside. The physician goes in
// after a second; the key on the doorstep locks the door behind him, and the
// two give up and run off to the left.
#pragma once
#include <vector>

#include "levels/building_blocks.h"

namespace tk {

class level19 : public Component {
public:
    static constexpr const char* kName = "level19";
    static void describe(Fields<level19>& f);

    Ref<Object> imgB;                  // the figure that walks in through the door
    std::vector<Ref<Object>> imgDoor;  // 0: open door until he is in, 1: shut door, his walk target
    float timer = 0;                   // the wait, then the time since the door was locked
    bool isLocked = false;             // the key has been turned
    Ref<Object> imgRobber;
    Ref<Object> imgDog;

    void onCreate() override;
    void onUpdate() override;

private:
    void walkIn(float dt);
    void runOff(float dt);
};

// The key: the standard drag.
class level19_Catch : public DragComponent {
public:
    static constexpr const char* kName = "level19_Catch";
    static void describe(Fields<level19_Catch>& f) { describeDrag(f); }
};

// The lock: takes the key dropped on it.
class level19_Tri : public Component {
public:
    static constexpr const char* kName = "level19_Tri";
    static void describe(Fields<level19_Tri>& f);

    Ref<level19> level;

    void onContactEnd(Object& other) override;
};

}  // namespace tk
