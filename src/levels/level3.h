// Level 3: the father walks home with poisoned milk powder; the player tilts
// the phone to slide the banana peel he threw away under his feet.
#pragma once
#include <vector>

#include "levels/building_blocks.h"

namespace tk {

// The opening (the peel flies off in a few pictures), then tilt steering of
// imgWF. The steering speed is in pixels per 60th of a second.
class level3 : public Component {
public:
    static constexpr const char* kName = "level3";
    static void describe(Fields<level3>& f);

    Ref<Object> imgWF;
    Ref<Image> imgBanana;
    std::vector<Picture> banana;
    int count = 0;
    float timer = 0;
    float speed = 0;
    float aniTime = 0;
    bool isTrue = false;

    void onCreate() override;
    void onUpdate() override;
};

// The walker: waits a second with his speech bubbles up, then walks (speed
// pixels per 60th of a second) until something ends the level.
class level3_move : public Component {
public:
    static constexpr const char* kName = "level3_move";
    static void describe(Fields<level3_move>& f);

    float speed = 0;
    float timer = 0;
    std::vector<Ref<Object>> say;

    void onCreate() override;
    void onUpdate() override;
};

// Ten steps through a strip texture of ten slices, then it rests.
class level3_RollBanan : public Component {
public:
    static constexpr const char* kName = "level3_RollBanan";
    static void describe(Fields<level3_RollBanan>& f);

    float speed = 0;
    float timer = 0;
    int frameCount = 0;

    void onCreate() override;
    void onUpdate() override;
};

// An area the walker may reach: the good one wins, any other loses.
class level3_Tri : public Component {
public:
    static constexpr const char* kName = "level3_Tri";
    static void describe(Fields<level3_Tri>& f);

    bool isT = false;

    void onContactBegin(Object& other) override;
};

}  // namespace tk
