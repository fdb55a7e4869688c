// Level 12: a mountain bandit floats off with the loot under a balloon.
// Holding the fan blows it to the left, onto the nail that sticks out of the
// old pine; let it rise too high or drift too far and he is gone.
#pragma once
#include <vector>

#include "levels/building_blocks.h"

namespace tk {

class level12 : public Component {
public:
    static constexpr const char* kName = "level12";
    static void describe(Fields<level12>& f);

    Ref<Object> target;               // the balloon
    bool isClick = false;             // the fan is held
    std::vector<Ref<Image>> imgWind;  // the gust, played 0, 1, 2
    float t = 0;                      // time within the current gust

    void onCreate() override;
    void onUpdate() override;

private:
    void blow(Object& balloon, float dt);
    void calm(Object& balloon);
    bool outOfReach(const Object& balloon) const;
};

// The fan: a pointer flag, held while pressed and the finger stays on it.
class level12_Catch : public Component {
public:
    static constexpr const char* kName = "level12_Catch";
    static void describe(Fields<level12_Catch>& f) { f.pub("level", &level12_Catch::level); }

    Ref<level12> level;

    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;
    void onPointerExit(const PointerEvent&) override;

private:
    void setHeld(bool held);
};

// The nail: any balloon that touches it bursts.
class level12_Tri : public Component {
public:
    static constexpr const char* kName = "level12_Tri";
    static void describe(Fields<level12_Tri>&) {}

    void onContactBegin(Object& other) override;
};

}  // namespace tk
