// Level 22: called to the palace for the favourite cat, the physician does
// better to feel the pulse of the lady behind the curtain. The three offers
// for the cat all lose; the gesture from his hand to her wrist wins.
#pragma once
#include <vector>

#include "levels/building_blocks.h"

namespace tk {

class level22 : public Component {
public:
    static constexpr const char* kName = "level22";
    static void describe(Fields<level22>& f);

    Ref<Image> imgCat;
    Ref<Image> imgTure;  // drawn only once the pulse has been taken
    std::vector<Ref<Button>> btnA;
    std::vector<Ref<Object>> imgWrong;
    bool isEnter = false;  // a finger is over the wrist
    bool isWin = false;    // the pulse has been taken (ours, not the controller's)

    void onCreate() override;
    void onUpdate() override;
    void Click(int index);

private:
    float t = 0;  // seconds since the pulse was taken
};

// The physician's hand, where the gesture starts. The release comes here
// wherever the finger is lifted, and before that finger's exit from the
// wrist, so isEnter still tells where it was lifted.
class level22_Touch : public Component {
public:
    static constexpr const char* kName = "level22_Touch";
    static void describe(Fields<level22_Touch>& f) { f.pub("level", &level22_Touch::level); }

    Ref<level22> level;

    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;
};

// The wrist, where the gesture ends: follows the hovering finger.
class level22_tri : public Component {
public:
    static constexpr const char* kName = "level22_tri";
    static void describe(Fields<level22_tri>& f) { f.pub("level", &level22_tri::level); }

    Ref<level22> level;

    void onPointerEnter(const PointerEvent&) override;
    void onPointerExit(const PointerEvent&) override;
};

}  // namespace tk
