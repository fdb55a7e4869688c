// Level 8: put the seven pieces back into their tray. Each snaps into the
// slot with its own number; the last one waits behind the curtain.
#pragma once
#include "levels/building_blocks.h"

namespace tk {

class level8 : public Component {
public:
    static constexpr const char* kName = "level8";
    static void describe(Fields<level8>& f);

    int count = 0;  // pieces in place

    void onCreate() override;
    void onUpdate() override;
};

// A piece: the standard drag, with the number its slot compares.
class level8_Catch : public DragComponent {
public:
    static constexpr const char* kName = "level8_Catch";
    static void describe(Fields<level8_Catch>& f) {
        f.pub("index", &level8_Catch::index);
        describeDrag(f);
    }

    int index = 0;
};

// A slot: takes the piece with its number when it is dropped there.
class level8_Tri : public Component {
public:
    static constexpr const char* kName = "level8_Tri";
    static void describe(Fields<level8_Tri>& f);

    int index = 0;
    Ref<level8> level;

    void onContactEnd(Object& other) override;
};

// The curtain: a swipe to the right that starts on it pulls it open.
class level8_Window : public Component {
public:
    static constexpr const char* kName = "level8_Window";
    static void describe(Fields<level8_Window>& f);

    bool isMoved = false;  // a swipe that began on the curtain is under way
    Ref<Object> winPos;    // where the open curtain hangs
    float tempX = 0;       // the pointer's x when the swipe began

    void onCreate() override;
    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onPointerExit(const PointerEvent& e) override;

private:
    void endSwipe(const PointerEvent& e);
};

}  // namespace tk
