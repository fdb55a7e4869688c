/*
 * Connects a dragged bowl to a walk that runs by itself. When level24_Catch touches an object
 * tagged NoTri it swaps its pictures and sets isOver, and from then on level24::onUpdate moves the
 * player towards the closed door until he is near enough to win. The door opens by that distance
 * check or by level24_Tri, whichever comes first; both make the same swap.
 */
#include "levels/level24.h"

#include <cmath>

#include "levels/levels.h"

namespace tk {

void level24::describe(Fields<level24>& f) {
    f.pub("isOver", &level24::isOver)
        .pub("player", &level24::player)
        .pub("imgCloseDoor", &level24::imgCloseDoor)
        .pub("imgOpenDoor", &level24::imgOpenDoor);
}

void level24::onCreate() { isOver = false; }

// Each frame covers a share of what is left, so the walk slows near the
// door and never quite arrives: within 5 pixels counts as through it.
void level24::onUpdate() {
    if (resultRaised() || !isOver) return;
    Object* p = player.object();
    Object* door = imgCloseDoor.object();
    if (!p || !door) return;
    const float distance = std::sqrt((p->position() - door->position()).sqrMagnitude());
    // At 60 frames a second each step covers 1/120 of the gap, so the way from 20 down to 5 takes
    // nearly three seconds, with the door already open.
    if (distance <= 20) {
        hide(imgCloseDoor);
        show(imgOpenDoor);
        if (distance <= 5) {
            hide(player);
            raiseWin();
        }
    }
    if (p->activeSelf()) {
        p->setPosition(Vec3::lerp(p->position(), door->position(), 0.5f * engine().time().deltaTime));
    }
}

void level24_Catch::describe(Fields<level24_Catch>& f) {
    // Both members are inherited, so a plain member pointer would name the base class; the casts
    // give it the type of level24_Catch.
    f.priv("isMoved", static_cast<bool level24_Catch::*>(&level24_Catch::isMoved))
        .priv("startPos", static_cast<Vec3 level24_Catch::*>(&level24_Catch::startPos))
        .pub("imga", &level24_Catch::imga)
        .pub("imgb", &level24_Catch::imgb)
        .pub("level", &level24_Catch::level);
}

void level24_Catch::onUpdate() {
    const bool held = isCatching() && isMoved;
    object().setPosition(held ? engine().input().primaryPosition() : startPos);
}

void level24_Catch::onPointerUp(const PointerEvent&) {
    // With isMoved down, the next onUpdate returns the bowl to startPos.
    isMoved = false;
    if (gameController* gc = controller()) gc->isCatch = false;
}

// Held or not: whatever brings the bowl to the pot pours it out.
void level24_Catch::onContactBegin(Object& other) {
    if (other.tag != tags::NoTri) return;
    if (level24* lv = level.get()) lv->isOver = true;
    hide(entry(imga, 0));
    hide(entry(imga, 1));
    show(entry(imgb, 0));
    show(entry(imgb, 1));
}

void level24_Tri::describe(Fields<level24_Tri>& f) {
    f.pub("imgCloseDoor", &level24_Tri::imgCloseDoor).pub("imgOpenDoor", &level24_Tri::imgOpenDoor);
}

void level24_Tri::onContactBegin(Object& other) {
    if (other.tag != tags::Tri) return;
    hide(imgCloseDoor);
    show(imgOpenDoor);
}

void addLevel24(ComponentTable& t) { t.add<level24>().add<level24_Catch>().add<level24_Tri>(); }

}  // namespace tk
