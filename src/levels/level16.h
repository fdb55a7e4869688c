// Level 16: the street musician plays a high note, and the player answers on
// the horn by holding the screen. The pitch is not the player's to choose;
// the length is: a hold as long as his note wins.
#pragma once
#include "levels/building_blocks.h"

namespace tk {

// The level's clock, the two sounds with their pictures, and the hold.
class level16 : public Component {
public:
    static constexpr const char* kName = "level16";
    static void describe(Fields<level16>& f);

    Ref<Sound> audHH;      // the musician's note
    Ref<Sound> audLW;      // the horn, while the screen is held
    float timer = 0;       // the level's clock
    float audT = 0;        // how long the screen has been held, summed over holds
    bool isClick = false;  // the screen is held
    Ref<Object> imgHH;
    Ref<Object> imgLW;
    Ref<Object> imgOther;

    void onCreate() override;
    void onUpdate() override;

private:
    void playFirstSound();
    void listenForTheHold();
};

}  // namespace tk
