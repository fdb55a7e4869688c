/*
 * One number, index, says which outcome is running, and level4::onUpdate plays it on a shared
 * timer until the level is won or lost. RopeClick sets it to 1; level4Tri sets it through its
 * reference f, to 2 for an object tagged NoTri and to 3 once a second crate has been dropped.
 * While index is 0 the timer stands still, and after a result is raised the update does nothing.
 */
#include "levels/level4.h"

#include "levels/levels.h"

namespace tk {

void level4::describe(Fields<level4>& f) {
    f.pub("btnRope", &level4::btnRope)
        .pub("target", &level4::target)
        .pub("imgRope", &level4::imgRope)
        .pub("imgLabble", &level4::imgLabble)
        .pub("imgBook", &level4::imgBook)
        .pub("imgChicken", &level4::imgChicken)
        .pub("index", &level4::index)
        .priv("timer", &level4::timer)
        .priv("startY", &level4::startY);
}

void level4::onCreate() {
    if (Object* t = target.object()) startY = t->localPosition().y;
    index = 0;
    timer = 0;
    if (btnRope) btnRope->addListener([this] { RopeClick(); });
}

// Any time, also in the middle of another outcome: the shared timer then
// carries on from where that outcome was.
void level4::RopeClick() { index = 1; }

void level4::setAnim(const char* param) {
    if (Object* t = target.object())
        if (Animator* a = t->animator()) a->setBool(param, true);
}

void level4::onUpdate() {
    if (resultRaised()) return;
    const float dt = engine().time().deltaTime;
    switch (index) {
        case 3:
            // Nothing sets the timer back between outcomes: a rope clicked 1.5 seconds before the
            // stack is complete leaves only about 1.5 of these 3 seconds.
            timer += dt;
            if (timer <= 3.0f) {
                setAnim("isB");
            } else {
                show(imgChicken);
                raiseWin();
            }
            break;
        case 2:
            timer += dt;
            if (timer <= 2.0f) setAnim("isL");
            else raiseFail();
            break;
        case 1:
            timer += dt;
            if (timer <= 2.0f) setAnim("isR");
            else if (timer <= 4.0f) hide(imgRope);
            else raiseFail();
            break;
        default:
            break;
    }
}

void level4Tri::describe(Fields<level4Tri>& fields) {
    fields.pub("reachObj", &level4Tri::reachObj).pub("f", &level4Tri::f);
}

void level4Tri::onContactEnd(Object& other) {
    if (other.tag == tags::Tri) {
        // A crate that is still held only passes through.
        if (isCatching()) return;
        other.setActive(false);
        if (reachObj.empty()) return;
        // The first crate just shows the first picture; that picture being up is the sole record
        // that the next crate is the second.
        if (!shown(reachObj[0])) {
            show(reachObj[0]);
            return;
        }
        if (reachObj.size() > 1) show(reachObj[1]);
        if (f) f->index = 3;
    } else if (other.tag == tags::NoTri) {
        // No catch test: brushing the target with the ball already counts.
        other.setPosition(object().position());
        if (f) f->index = 2;
    }
}

void level4_Catch::onUpdate() {
    if (isMoved) object().setPosition(engine().input().primaryPosition());
}

void addLevel4(ComponentTable& t) { t.add<level4>().add<level4Tri>().add<level4_Catch>(); }

}  // namespace tk
