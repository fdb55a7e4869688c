// Level 26: the queen wants a picture of the bird that keeps crossing her
// garden. The shutter wins only while the bird is inside the camera's view.
#pragma once
#include "levels/building_blocks.h"

namespace tk {

// The bird's flight and the shutter. The bird flies on after the result,
// but not while the game is paused.
class level26 : public Component {
public:
    static constexpr const char* kName = "level26";
    static void describe(Fields<level26>& f);

    Ref<Button> btnPlay;
    bool isEnter = false;  // the bird is inside the view zone
    Ref<Object> imgBird;
    Vec3 startPos;  // where every flight starts (world)

    void onCreate() override;
    void onUpdate() override;
    void PlayClick();
};

// The camera's view zone: follows the bird in and out.
class level26_Tri : public Component {
public:
    static constexpr const char* kName = "level26_Tri";
    static void describe(Fields<level26_Tri>& f);

    Ref<level26> level;

    void onContactBegin(Object& other) override;
    void onContactEnd(Object& other) override;
};

}  // namespace tk
