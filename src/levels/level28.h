// Level 28: the last one. The physician lights a firework for everyone who
// played: a press on the candle brings out a flame, and the flame on the
// fuse sets off the firework.
#pragma once
#include <vector>

#include "levels/building_blocks.h"

namespace tk {

// The firework: once the fuse is lit it steps through its five pictures,
// speed seconds each, then wins.
class level28 : public Component {
public:
    static constexpr const char* kName = "level28";
    static void describe(Fields<level28>& f);

    Ref<Image> imgFire;           // the burning firework
    std::vector<Picture> sprite;  // its animation, entries 0 to 4
    float speed = 0;              // seconds a picture
    float timer = 0;
    int frameCount = 0;  // the sprite entry to show next
    bool isFire = false;

    void onCreate() override;
    void onUpdate() override;
};

// The candle: a press shows the flame and it follows the pointer until the
// release. It never takes part in the shared catch flag.
class level28_Catch : public Component {
public:
    static constexpr const char* kName = "level28_Catch";
    static void describe(Fields<level28_Catch>& f);

    Ref<Object> imgFire;  // the flame under the finger
    bool isAppear = false;
    Ref<level28> level;

    void onCreate() override;
    void onUpdate() override;
    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;

private:
    bool fuseLit() const { return level && level->isFire; }
};

// The fuse: the flame touching it lights it.
class level28_Tri : public Component {
public:
    static constexpr const char* kName = "level28_Tri";
    static void describe(Fields<level28_Tri>& f);

    Ref<level28_Catch> catchScr;
    Ref<level28> level;

    void onContactBegin(Object& other) override;
};

}  // namespace tk
