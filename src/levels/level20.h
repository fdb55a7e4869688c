// Level 20: the physicians' examination starts with sums. Number tiles are
// dropped on five answer boxes; a tile goes back to the row and leaves its
// copy in the box, so one number serves as often as needed. Five filled
// boxes are marked at once; the clear button wipes them for another try.
#pragma once
#include <vector>

#include "levels/building_blocks.h"

namespace tk {

class level20 : public Component {
public:
    static constexpr const char* kName = "level20";
    static void describe(Fields<level20>& f);

    std::vector<Ref<Object>> imgM{5};  // the copy in each answer box, or none
    Ref<Button> btnClear;
    int count = 0;                         // boxes filled since the start or the last clear
    std::vector<int> list{0, 0, 0, 0, 0};  // the number in each box

    void onCreate() override;
    void onUpdate() override;
    void ClearClick();
};

// A number tile: the standard drag, with the number it stands for.
class level20_Touch : public DragComponent {
public:
    static constexpr const char* kName = "level20_Touch";
    static void describe(Fields<level20_Touch>& f) {
        describeDrag(f);
        f.pub("index", &level20_Touch::index);
    }

    int index = 0;
};

// An answer box: keeps a copy of the tile let go over it, if it is empty.
class level20_Tri : public Component {
public:
    static constexpr const char* kName = "level20_Tri";
    static void describe(Fields<level20_Tri>& f);

    int index = 0;  // the box, 0 to 4
    Ref<level20> level;

    void onContactEnd(Object& other) override;
};

}  // namespace tk
