// Level 27: two barbers, and the physician needs a haircut. A barber cannot
// cut his own hair, so the one with the wild hair and the tidy shop is the
// one who cuts well.
#pragma once
#include "levels/building_blocks.h"

namespace tk {

class level27 : public Component {
public:
    static constexpr const char* kName = "level27";
    static void describe(Fields<level27>& f);

    Ref<Button> btnGood;  // untidy hair, tidy shop
    Ref<Button> btnBad;   // smart hair, messy shop

    void onCreate() override;
    void GoodClick();
    void BadClick();
};

}  // namespace tk
