// Components of the demonstration scene (content/demo/demo.json): a thing
// to drag, a target that notices a drop, and a button that counts clicks.
// They exercise the engine end to end in play scripts and benchmarks.
#pragma once
#include "platform/engine.h"

namespace tk {

class demoDrag : public Component {
public:
    static constexpr const char* kName = "demoDrag";
    static void describe(Fields<demoDrag>& f);
    static bool holding;  // one drag at a time, like the game's own flag

    Vec3 startPos;
    bool isMoved = false;
    void onCreate() override;
    void onUpdate() override;
    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;
};

class demoTarget : public Component {
public:
    static constexpr const char* kName = "demoTarget";
    static void describe(Fields<demoTarget>& f);

    int drops = 0;        // drops that counted
    int contactEnds = 0;  // every contact end, counted or not
    Ref<Text> txtStatus;
    void onContactBegin(Object& other) override;
    void onContactEnd(Object& other) override;
};

class demoButton : public Component {
public:
    static constexpr const char* kName = "demoButton";
    static void describe(Fields<demoButton>& f);

    Ref<Button> btnHello;
    Ref<Text> txtHello;
    Ref<Sound> audClick;
    int clicks = 0;
    void onCreate() override;
};

void addDemoComponents(ComponentTable& t);

}  // namespace tk
