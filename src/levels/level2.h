// Level 2: the baby will not sleep without a lullaby. A coin from the
// father's purse into the street musician's bowl gets one played.
#pragma once
#include "levels/building_blocks.h"

namespace tk {

// The purse: every press takes a new coin out of it and drags that coin;
// a coin that is let go anywhere lands back on the purse and stays there.
class level2 : public Component {
public:
    static constexpr const char* kName = "level2";
    static void describe(Fields<level2>& f);

    Vec3 startPos;
    bool isMoved = false;
    Ref<Object> Coin;

    void onCreate() override;
    void onUpdate() override;
    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;

private:
    // The purse behaves only while level 2 itself is running.
    static bool inThisLevel();
};

// Something else to drag about: the standard drag.
class level2_catchThing : public DragComponent {
public:
    static constexpr const char* kName = "level2_catchThing";
    static void describe(Fields<level2_catchThing>& f) {
        describeDrag(f);
        f.pub("Coin", &level2_catchThing::Coin);
    }

    Ref<Object> Coin;
};

// A place a coin can be dropped: only the area with isT takes it.
class level2_intoArea : public Component {
public:
    static constexpr const char* kName = "level2_intoArea";
    static void describe(Fields<level2_intoArea>& f);

    bool isT = false;

    void onContactEnd(Object& other) override;
};

}  // namespace tk
