// Level 9: the boy would rather stay in bed than go to the academy. A
// finger kept on the thermometer warms it: the reading creeps up while it is
// held, stays where it is when it is let go, and after five seconds of
// contact in all it reads a high fever.
#pragma once
#include "levels/building_blocks.h"

namespace tk {

// On the thermometer: the pointer flag (enter sets it, exit clears it) and
// the level's per-frame step.
class level9 : public Component {
public:
    static constexpr const char* kName = "level9";
    static void describe(Fields<level9>& f);

    float timer = 0;        // seconds of contact, added up over every touch
    Ref<Object> imgTemper;  // the column, which climbs towards temPos
    Ref<Object> temPos;     // where the column ends: the fever mark
    bool isTri = false;     // a finger is on the thermometer

    void onCreate() override;
    void onUpdate() override;
    void onPointerEnter(const PointerEvent&) override;
    void onPointerExit(const PointerEvent&) override;
};

}  // namespace tk
