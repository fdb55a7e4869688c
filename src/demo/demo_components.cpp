/*
 * Runs a small drag-and-drop scene with a click counter. Dragging sets a static flag that the
 * target reads when a contact ends, to tell a drop from a thing passing over. The button component
 * clears that flag when it is created.
 */
#include "demo/demo_components.h"

#include "platform/log.h"

namespace tk {

bool demoDrag::holding = false;

void demoDrag::describe(Fields<demoDrag>& f) {
    f.priv("startPos", &demoDrag::startPos).priv("isMoved", &demoDrag::isMoved);
}

void demoDrag::onCreate() {
    isMoved = false;
    startPos = object().position();
}

void demoDrag::onUpdate() {
    // The shared flag alone would pull every draggable to the pointer; isMoved picks the one that
    // was pressed.
    if (holding && isMoved) object().setPosition(engine().input().primaryPosition());
}

void demoDrag::onPointerDown(const PointerEvent&) {
    isMoved = true;
    holding = true;
}

void demoDrag::onPointerUp(const PointerEvent&) {
    isMoved = false;
    holding = false;
    object().setPosition(startPos);
}

void demoTarget::describe(Fields<demoTarget>& f) {
    f.pub("txtStatus", &demoTarget::txtStatus)
        .priv("drops", &demoTarget::drops)
        .priv("contactEnds", &demoTarget::contactEnds);
}

void demoTarget::onContactBegin(Object& other) {
    if (other.tag == "Tri") logLine("demo: contact begin " + other.name);
}

// A drop is the end of a contact while nothing is held: the release put
// the thing back at its start, and the next physics step ended the contact.
void demoTarget::onContactEnd(Object& other) {
    // Counted before the guard: dragging across and releasing elsewhere gives one contact end and
    // no drop.
    ++contactEnds;
    if (other.tag != "Tri" || demoDrag::holding) return;
    ++drops;
    Vec3 p = other.position();
    logLine("demo: dropped " + other.name + " back at " + std::to_string(static_cast<int>(p.x)) + "," +
            std::to_string(static_cast<int>(p.y)));
    if (txtStatus) txtStatus->text = "放好了！第 " + std::to_string(drops) + " 次";
}

void demoButton::describe(Fields<demoButton>& f) {
    f.pub("btnHello", &demoButton::btnHello)
        .pub("txtHello", &demoButton::txtHello)
        .pub("audClick", &demoButton::audClick)
        .priv("clicks", &demoButton::clicks);
}

void demoButton::onCreate() {
    // A static flag outlives its scene, so a press without a release could carry over; cleared
    // before the early return, with or without a button.
    demoDrag::holding = false;
    if (!btnHello) return;
    // The listener captures this, so the component must live as long as the button can call it.
    btnHello->addListener([this] {
        ++clicks;
        if (audClick) audClick->play();
        if (txtHello) txtHello->text = "你好！按了 " + std::to_string(clicks) + " 下";
    });
}

void addDemoComponents(ComponentTable& t) { t.add<demoDrag>().add<demoTarget>().add<demoButton>(); }

}  // namespace tk
