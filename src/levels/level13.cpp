#include "levels/level13.h"

#include "levels/levels.h"
#include "platform/log.h"

namespace tk {

namespace {
// Per frame on purpose: one pixel a frame, whatever the finger's distance.
constexpr float kStep = 1;
// Light while steered, so nothing drags on it; too heavy to budge at rest.
constexpr float kSteeredMass = 1;
constexpr float kRestingMass = 999;

// One step towards the finger on one axis; equal keeps the last request.
void stepAxis(float finger, float pressed, float here, float& asked) {
    if (finger > pressed)
        asked = here + kStep;
    else if (finger < pressed)
        asked = here - kStep;
}
}  // namespace

void level13_Move::describe(Fields<level13_Move>& f) {
    f.priv("startPos", &level13_Move::startPos)
        .priv("body", &level13_Move::body)
        .priv("movePos", &level13_Move::movePos);
}

void level13_Move::onCreate() {
    body = Ref<Body>(&object());
    if (!body) logLine("level13_Move: " + object().name + " has no physics body and cannot be steered");
}

// The primary pointer anywhere on the screen steers, whatever it presses.
void level13_Move::onUpdate() {
    if (controller() && controller()->isWin) return;
    const Input& in = engine().input();
    if (in.primaryWentDown()) {
        if (body) body->setMass(kSteeredMass);
        startPos = in.primaryPosition();
        const Vec3 here = object().position();
        movePos = {here.x, here.y};
    }
    if (in.primaryHeld()) steer(in.primaryPosition());
    if (in.primaryWentUp()) {
        if (body) body->setMass(kRestingMass);
        startPos = {};
    }
}

void level13_Move::steer(Vec3 pointer) {
    const Vec3 here = object().position();
    stepAxis(pointer.x, startPos.x, here.x, movePos.x);
    stepAxis(pointer.y, startPos.y, here.y, movePos.y);
    if (body) body->movePosition({movePos.x, movePos.y, here.z});
}

void level13_Tri::onContactBegin(Object& other) {
    if (other.tag == tags::Tri) raiseWin();
}

void addLevel13(ComponentTable& t) { t.add<level13_Move>().add<level13_Tri>(); }

}  // namespace tk
