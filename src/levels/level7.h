// Level 7: the physician's examination. The figure has to be drawn in one
// stroke by sliding over its points; going along a drawn line again fails.
#pragma once
#include <vector>

#include "levels/building_blocks.h"

namespace tk {

class level7 : public Component {
public:
    static constexpr const char* kName = "level7";
    static void describe(Fields<level7>& f);

    int line = 0;        // segments drawn so far
    int posIndex = 0;    // the point where the stroke ends so far; 0 none yet
    bool isBut = false;  // a first point has been touched
    Ref<Object> panel;
    Ref<Button> btnStart;

    void onCreate() override;
    void onUpdate() override;
    void StartClick();
};

// A point of the figure. img[k] is the segment to the point otherIndex[k];
// both ends of a segment name each other and share its picture, so a line
// drawn from one end is known as drawn from the other.
class level7_Point : public Component {
public:
    static constexpr const char* kName = "level7_Point";
    static void describe(Fields<level7_Point>& f);

    int index = 0;
    std::vector<Ref<Image>> img;
    Ref<level7> level;
    std::vector<int> otherIndex;

    void onCreate() override;
    void onPointerEnter(const PointerEvent&) override;
    void BtnClick();
};

}  // namespace tk
