// Level 17: the hero's purse lies under a young lady's long hem. A shake of
// the phone is a gust that lifts the hem, her sash and the willow for good;
// then the purse can be picked up.
#pragma once
#include <vector>

#include "levels/building_blocks.h"

namespace tk {

// The gust (any sideways reading beyond half the earth's gravity) and the
// purse, which wins whenever it is clicked: the layout alone keeps it out of
// reach until the gust.
class level17 : public Component {
public:
    static constexpr const char* kName = "level17";
    static void describe(Fields<level17>& f);

    Ref<Button> btnWallet;
    std::vector<Ref<Image>> imgNoFly;  // resting pictures, shown at the start
    std::vector<Ref<Image>> imgFly;    // imgFly[k] replaces imgNoFly[k] in the gust

    void onCreate() override;
    void onUpdate() override;
    void WalletClick();

private:
    float graity = 0;  // the last sideways reading of the accelerometer

    void blowEverythingUp();
};

}  // namespace tk
