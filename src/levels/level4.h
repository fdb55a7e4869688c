// Level 4: a chicken leg hangs out of reach. The rope breaks, the ball rolls
// away, but two crates stacked on the spot under it carry the boy up.
#pragma once
#include <vector>

#include "levels/building_blocks.h"

namespace tk {

class level4 : public Component {
public:
    static constexpr const char* kName = "level4";
    static void describe(Fields<level4>& f);

    Ref<Button> btnRope;
    Ref<Object> target;
    Ref<Object> imgRope;
    Ref<Object> imgLabble;
    std::vector<Ref<Object>> imgBook;
    Ref<Object> imgChicken;
    int index = 0;  // 0 nothing yet, 1 rope, 2 wrong object, 3 stack complete
    float timer = 0;
    float startY = 0;

    void onCreate() override;
    void onUpdate() override;
    void RopeClick();

private:
    void setAnim(const char* param);
};

// The spot under the chicken leg: crates build the stack, the ball is a
// wrong drop that counts even while it is still held.
class level4Tri : public Component {
public:
    static constexpr const char* kName = "level4Tri";
    static void describe(Fields<level4Tri>& f);

    std::vector<Ref<Object>> reachObj;
    Ref<level4> f;

    void onContactEnd(Object& other) override;
};

// The standard drag, except that it follows whenever it is held itself,
// whatever the shared catch flag says.
class level4_Catch : public DragComponent {
public:
    static constexpr const char* kName = "level4_Catch";
    static void describe(Fields<level4_Catch>& f) { describeDrag(f); }

    void onUpdate() override;
};

}  // namespace tk
