#include "levels/level19.h"

#include "levels/levels.h"

namespace tk {

void level19::describe(Fields<level19>& f) {
    f.pub("imgB", &level19::imgB)
        .pub("imgDoor", &level19::imgDoor)
        .priv("timer", &level19::timer)
        .pub("isLocked", &level19::isLocked)
        .pub("imgRobber", &level19::imgRobber)
        .pub("imgDog", &level19::imgDog);
}

void level19::onCreate() {
    timer = 0;
    isLocked = false;
}

// Both steps every frame and on one timer: a key turned within the first
// second makes that second pass twice as fast.
void level19::onUpdate() {
    const float dt = engine().time().deltaTime;
    walkIn(dt);
    runOff(dt);
}

// Each frame covers the frame-time share of what is left of the way, so he
// slows down at the door; there he is gone and the door shuts.
void level19::walkIn(float dt) {
    if (timer < 1.0f) {
        timer += dt;
        return;
    }
    Object* figure = imgB.object();
    Object* shut = entry(imgDoor, 1).object();
    if (!figure || !shut) return;
    if ((figure->position() - shut->position()).sqrMagnitude() < 1.0f) {
        engine().scene().destroy(figure);
        hide(entry(imgDoor, 0));
        show(entry(imgDoor, 1));
    } else {
        figure->setPosition(Vec3::lerp(figure->position(), shut->position(), dt));  // lerp clamps the share to 1
    }
}

void level19::runOff(float dt) {
    Object* robber = imgRobber.object();
    if (!isLocked || !robber) return;
    timer += dt;
    if (timer >= 10.0f) {
        engine().scene().destroy(robber);
        return;
    }
    if (timer > 3.5f) raiseWin();
    // One pixel per 60th of a second, and not a pixel while paused.
    const Vec3 step = tunedStep(engine(), Vec3{-1, 0, 0});
    robber->translate(step);
    if (Object* dog = imgDog.object()) dog->translate(step);
}

void level19_Tri::describe(Fields<level19_Tri>& f) { f.pub("level", &level19_Tri::level); }

// Runs once the released key is back at its start: its contact with the
// lock ends then, while nothing is held any more.
void level19_Tri::onContactEnd(Object& other) {
    if (other.tag != tags::Tri || isCatching()) return;
    other.setActive(false);
    object().setActive(false);
    if (level) level->isLocked = true;
}

void addLevel19(ComponentTable& t) { t.add<level19>().add<level19_Catch>().add<level19_Tri>(); }

}  // namespace tk
