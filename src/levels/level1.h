// Level 1: the father is home after a year away and there is a newborn in
// the crib. Someone has to fetch the imperial physician Wang: the player
// drags the gong onto the physician's house, and he comes running.
#pragma once
#include "levels/building_blocks.h"

namespace tk {

// The gong: the standard drag.
class level1 : public DragComponent {
public:
    static constexpr const char* kName = "level1";
    static void describe(Fields<level1>& f) { describeDrag(f); }
};

// The physician's house: a gong released over it brings reachObj out.
class level1Tri : public Component {
public:
    static constexpr const char* kName = "level1Tri";
    static void describe(Fields<level1Tri>& f);

    Ref<Object> reachObj;

    void onContactEnd(Object& other) override;
};

}  // namespace tk
