// Level 18: the hero is shut in a storehouse full of crates. Each crate
// slides one way only; a swipe that starts on a crate pushes it along its
// way, and he is out when his cart rolls through the gate.
#pragma once
#include <vector>

#include "levels/building_blocks.h"

namespace tk {

// The selected crate and the swipe that pushes it, on the release of the
// primary pointer.
class level18 : public Component {
public:
    static constexpr const char* kName = "level18";
    static void describe(Fields<level18>& f);

    Ref<Object> currentCube;        // selected by the last accepted press; empty when none
    Vec3 oneTouch;                  // the pointer position at that press
    std::vector<Ref<Object>> cube;  // every block of the puzzle, each with a 2D body

    void onUpdate() override;

    // A press on a block: it becomes the selected one, unless one already is.
    void select(Object& block);

private:
    void push(Object& block, Vec3 pointer);
};

// On each block: a press on it selects it; it slides along one axis only.
class level18_Slider : public Component {
public:
    static constexpr const char* kName = "level18_Slider";
    static void describe(Fields<level18_Slider>& f);

    Ref<level18> level;
    bool isHor = false;  // slides horizontally; otherwise vertically

    void onPointerDown(const PointerEvent&) override;
};

// The gate: the block tagged "Tri" getting there wins.
class level18_Tri : public Component {
public:
    static constexpr const char* kName = "level18_Tri";
    static void describe(Fields<level18_Tri>&) {}

    void onContactBegin(Object& other) override;
};

}  // namespace tk
