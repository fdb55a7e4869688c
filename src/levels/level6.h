// Level 6: the academy's entrance quiz. Three true-or-false statements about
// Chinese culture; the answers run true, false, true.
#pragma once
#include <vector>

#include "levels/building_blocks.h"

namespace tk {

class level6 : public Component {
public:
    static constexpr const char* kName = "level6";
    static void describe(Fields<level6>& f);

    Ref<Button> btnStart;
    Ref<Button> btnA;  // true
    Ref<Button> btnB;  // false
    Ref<Object> panel;
    Ref<Text> txtQuestion;
    std::vector<Ref<Image>> imgA;  // 0 right, 1 wrong
    std::vector<Ref<Image>> imgB;  // 0 right, 1 wrong
    int index = 1;                 // the question being answered, 1 to 3
    float timer = 0;               // how long a mark has been up

    void onCreate() override;
    void onUpdate() override;
    void StartClick();
    void AClick();
    void BClick();
};

}  // namespace tk
