#include "levels/level13.h"

#include <cmath>

#include "levels/levels.h"
#include "platform/log.h"

namespace tk {

namespace {
// One pixel per 60th of a second, whatever the finger's distance.
constexpr float kStep = 1;
// Light while steered, so nothing drags on it; too heavy to budge at rest.
constexpr float kSteeredMass = 1;
constexpr float kRestingMass = 999;
// tan 22.5 degrees: a finger this close to an axis steers straight along it.
constexpr float kStraightCone = 0.41421356f;
// Longer than the time between two physics steps at any frame rate, so a
// frame without a step does not count as stopped.
constexpr float kStuckAfter = 0.05f;  // seconds
// Less than this share of a step counts as stopped: a hedge end he is
// rolling round only gives way a little at a time.
constexpr float kSlowShare = 0.5f;
constexpr float kNoMotion = 0.01f;  // pixels

float sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

// The finger's way from the press point as one of eight directions (none at
// the press point), and the side it leans to when it steers straight. A
// slide meant to go up that drifts a little to one side goes straight up:
// steering diagonally from a small drift pressed him along the hedge beside
// a gap instead of into it.
struct Steering {
    Vec2 way;
    Vec2 lean;
};
Steering steering(Vec3 finger, Vec3 pressed) {
    const float dx = finger.x - pressed.x, dy = finger.y - pressed.y;
    Steering s{{sign(dx), sign(dy)}, {}};
    if (std::fabs(dx) < std::fabs(dy) * kStraightCone) {
        s.lean.x = s.way.x;
        s.way.x = 0;
    } else if (std::fabs(dy) < std::fabs(dx) * kStraightCone) {
        s.lean.y = s.way.y;
        s.way.y = 0;
    }
    return s;
}

bool straight(Vec2 way) { return (way.x == 0) != (way.y == 0); }
}  // namespace

void level13_Move::describe(Fields<level13_Move>& f) {
    f.priv("startPos", &level13_Move::startPos)
        .priv("body", &level13_Move::body)
        .priv("movePos", &level13_Move::movePos)
        .priv("lastPos", &level13_Move::lastPos)
        .priv("rolled", &level13_Move::rolled)
        .priv("stuckTime", &level13_Move::stuckTime);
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
        lastPos = movePos;
        rolled = {};
        stuckTime = 0;
    }
    if (in.primaryHeld()) steer(in.primaryPosition());
    if (in.primaryWentUp()) {
        if (body) body->setMass(kRestingMass);
        startPos = {};
    }
}

// An axis he is not steered along asks for where he is, not where he was
// last asked to be: a hedge end that has pushed him aside then leaves him
// there, and his round body slides on round the corner into the gap.
void level13_Move::steer(Vec3 pointer) {
    const Vec3 here = object().position();
    Steering s = steering(pointer, startPos);
    const float step = tunedStep(engine(), kStep);
    watchProgress(here, s.way, step);
    // Leaning against the way a hedge end is rolling him would hold him on it.
    const bool rollingAgainst = s.lean.x * rolled.x + s.lean.y * rolled.y < -kNoMotion;
    if (stuckTime >= kStuckAfter && !rollingAgainst) {
        s.way.x += s.lean.x;
        s.way.y += s.lean.y;
    }
    movePos = {here.x + s.way.x * step, here.y + s.way.y * step};
    if (body) body->movePosition({movePos.x, movePos.y, here.z});
}

// Nothing moves while paused, and there is nothing to watch.
void level13_Move::watchProgress(Vec3 here, Vec2 way, float step) {
    if (step <= 0) return;
    const Vec2 moved{here.x - lastPos.x, here.y - lastPos.y};
    const float progress = way.x * moved.x + way.y * moved.y;
    if (straight(way) && progress < kSlowShare * step) stuckTime += engine().time().deltaTime;
    else stuckTime = 0;
    // A frame without a physics step says nothing about the way he goes.
    if (std::fabs(moved.x) + std::fabs(moved.y) > kNoMotion) rolled = moved;
    lastPos = {here.x, here.y};
}

void level13_Tri::onContactBegin(Object& other) {
    if (other.tag == tags::Tri) raiseWin();
}

void addLevel13(ComponentTable& t) { t.add<level13_Move>().add<level13_Tri>(); }

}  // namespace tk
