/*
 * Turns a gesture across two components into the win: level22_tri keeps isEnter current while a
 * finger hovers, level22_Touch reads it on release and sets isWin, and onUpdate counts half a
 * second before raising the win. The buttons in btnA share one handler, which shows the cross of
 * the same index and loses at once.
 */
#include "levels/level22.h"

#include <string>

#include "levels/levels.h"
#include "platform/log.h"

namespace tk {

void level22::describe(Fields<level22>& f) {
    f.pub("imgCat", &level22::imgCat)
        .pub("imgTure", &level22::imgTure)
        .pub("btnA", &level22::btnA)
        .pub("imgWrong", &level22::imgWrong)
        .pub("isEnter", &level22::isEnter)
        .pub("isWin", &level22::isWin)
        .priv("t", &level22::t);
}

void level22::onCreate() {
    isEnter = false;
    isWin = false;
    t = 0;
    // i is captured by value, so the button in slot 2 reports 2; empty slots are skipped without
    // shifting the others.
    for (size_t i = 0; i < btnA.size(); ++i)
        if (btnA[i]) btnA[i]->addListener([this, i] { Click(static_cast<int>(i)); });
}

void level22::Click(int index) {
    // isWin closes the offers during the half second before the win is raised, so a late click
    // cannot lose.
    if (resultRaised() || isWin) return;
    logDebug(std::to_string(index));
    show(entry(imgWrong, index));
    raiseFail();
}

// Raised again every frame after the half second; the controller takes the first.
void level22::onUpdate() {
    if (!isWin) return;
    t += engine().time().deltaTime;
    if (t >= 0.5f) raiseWin();
}

void level22_Touch::onPointerDown(const PointerEvent&) { logDebug("1"); }

// No guard: a second release over the wrist does the same again.
void level22_Touch::onPointerUp(const PointerEvent&) {
    level22* lv = level.get();
    if (!lv || !lv->isEnter) return;
    hide(lv->imgCat);
    if (Image* right = lv->imgTure.get()) right->drawn = true;
    lv->isWin = true;
}

void level22_tri::onPointerEnter(const PointerEvent&) {
    if (level22* lv = level.get()) lv->isEnter = true;
}

void level22_tri::onPointerExit(const PointerEvent&) {
    if (level22* lv = level.get()) lv->isEnter = false;
}

void addLevel22(ComponentTable& t) { t.add<level22>().add<level22_Touch>().add<level22_tri>(); }

}  // namespace tk
