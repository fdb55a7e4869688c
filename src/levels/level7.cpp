#include "levels/level7.h"

#include <string>

#include "levels/levels.h"
#include "platform/log.h"

namespace tk {

void level7::describe(Fields<level7>& f) {
    f.pub("line", &level7::line)
        .pub("posIndex", &level7::posIndex)
        .pub("isBut", &level7::isBut)
        .pub("panel", &level7::panel)
        .pub("btnStart", &level7::btnStart);
}

void level7::onCreate() {
    posIndex = 0;
    isBut = false;
    line = 0;
    if (btnStart) btnStart->addListener([this] { StartClick(); });
}

void level7::StartClick() { show(panel); }

// Repeats after the win too; outside a game the controller lets it pass.
void level7::onUpdate() {
    if (line == 10) raiseWin();
}

void level7_Point::describe(Fields<level7_Point>& f) {
    f.pub("index", &level7_Point::index)
        .pub("img", &level7_Point::img)
        .pub("level", &level7_Point::level)
        .pub("otherIndex", &level7_Point::otherIndex);
}

void level7_Point::onCreate() {
    if (Button* b = object().button()) b->addListener([this] { BtnClick(); });
}

void level7_Point::onPointerEnter(const PointerEvent&) {
    level7* lv = level.get();
    if (!lv) return;
    // The very first touch only picks where the stroke begins.
    if (!lv->isBut) {
        if (lv->posIndex == 0) lv->posIndex = index;
        lv->isBut = true;
        return;
    }
    logDebug(std::to_string(index));
    if (lv->posIndex == 0) {
        lv->posIndex = index;
        return;
    }
    // No break on a match: each test sees posIndex as the previous one left it.
    for (size_t k = 0; k < otherIndex.size(); ++k) {
        if (lv->posIndex != otherIndex[k]) continue;
        Object* seg = k < img.size() ? img[k].object() : nullptr;
        if (seg && seg->activeSelf()) {
            raiseFail();
        } else {
            lv->posIndex = index;
            if (seg) seg->setActive(true);
            lv->line += 1;
        }
    }
}

void level7_Point::BtnClick() {
    level7* lv = level.get();
    if (!lv) return;
    if (lv->posIndex == 0) lv->posIndex = index;
    lv->isBut = true;
    logDebug(std::to_string(index));
}

void addLevel7(ComponentTable& t) { t.add<level7>().add<level7_Point>(); }

}  // namespace tk
