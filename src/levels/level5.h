// Level 5: cups and ball. The eyes follow the ball to a cup, but in the
// blink while the cups bunch up it goes under the magician's hat.
#pragma once
#include <vector>

#include "levels/building_blocks.h"

namespace tk {

class level5 : public Component {
public:
    static constexpr const char* kName = "level5";
    static void describe(Fields<level5>& f);

    Ref<Button> btnCap;
    std::vector<Ref<Button>> btnCup;
    float timer = 0;  // from the template's value, never reset
    Ref<Object> imgBall;
    std::vector<Vec3> startPos;  // the three cups' places, then the ball's spot under the cap
    Ref<Object> capPos;
    bool isWin = false;
    float winT = 0;
    Ref<Object> img;

    void onCreate() override;
    void onUpdate() override;
    void CapClick();
    void CupClick(int i);
};

}  // namespace tk
