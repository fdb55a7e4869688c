// The tweens behind presentation motion, and the touch rings.
#include "platform/motion.h"

#include <algorithm>
#include <cmath>

namespace tk {

namespace {

float easeOutCubic(float u) {
    const float v = 1 - u;
    return 1 - v * v * v;
}

// Overshoots a little before settling: the spring of a pop or a release.
float easeOutBack(float u) {
    constexpr float c1 = 1.70158f, c3 = c1 + 1;
    // Runs from 0 at u = 0 to 1 at u = 1, but passes the target on the way: u = 0.5 already gives
    // about 1.09.
    const float v = u - 1;
    return 1 + c3 * v * v * v + c1 * v * v;
}

constexpr float kPi = 3.14159265358979f;

}  // namespace

void Motion::start(Object& o, Tween tw) {
    tw.obj = o.handle();
    // Shake and slide write the offset, the other kinds scale and alpha, so one tween of each sort
    // can run on an object without the two overwriting each other.
    const bool moves = tw.kind == Kind::shake || tw.kind == Kind::slide;
    // One motion of each sort at a time: the newest takes over.
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                                 [&](const Tween& old) {
                                     const bool oldMoves = old.kind == Kind::shake || old.kind == Kind::slide;
                                     return old.obj == tw.obj && oldMoves == moves;
                                 }),
                  tweens_.end());
    tweens_.push_back(tw);
    // Applied at once, not at the next update(), so a pop or a fade hides its object from the
    // moment it starts.
    apply(o, tw);
}

void Motion::enter(Object& o) {
    switch (o.entrance.kind) {
        case Entrance::Kind::none:
            return;
        case Entrance::Kind::pop:
            start(o, {{}, Kind::pop, 0, o.entrance.delay, kPopSeconds});
            return;
        case Entrance::Kind::fade:
            fadeIn(o);
            return;
    }
}

void Motion::fadeIn(Object& o) { start(o, {{}, Kind::fade, 0, 0, kFadeSeconds}); }

// Starts from the scale the object has now, so a press that interrupts another motion does not
// make it jump.
void Motion::press(Object& o) { start(o, {{}, Kind::press, 0, 0, kPressSeconds, o.presentation.scale}); }

void Motion::release(Object& o) { start(o, {{}, Kind::release, 0, 0, kReleaseSeconds, o.presentation.scale}); }

void Motion::shake(Object& o) { start(o, {{}, Kind::shake, 0, 0, kShakeSeconds}); }

// The 1 only fills the place of the starting scale, which a slide does not read.
void Motion::slide(Object& o, Vec2 from) { start(o, {{}, Kind::slide, 0, 0, kSlideSeconds, 1, from}); }

void Motion::touch(Vec2 at) {
    if (ringsOn_) rings_.push_back({at, 0});
}

void Motion::setTouchRings(bool on) {
    ringsOn_ = on;
    if (!on) rings_.clear();
}

// Writes the tween's moment into its object's presentation; at its end the
// object is left at rest (a held press stays shrunk until its release).
bool Motion::apply(Object& o, const Tween& tw) {
    Presentation& p = o.presentation;
    const float active = std::max(tw.t - tw.delay, 0.0f);
    // Stays 0 through the delay, then climbs to 1 and is held there; a zero duration counts as
    // finished instead of dividing by zero.
    const float u = tw.duration > 0 ? std::min(active / tw.duration, 1.0f) : 1.0f;
    // A press never ends by itself: its tween stays in the list, holding the shrunk scale, until
    // another of its sort replaces it in start().
    const bool ended = tw.t >= tw.delay + tw.duration && tw.kind != Kind::press;
    switch (tw.kind) {
        case Kind::pop:
            p.alpha = tw.t < tw.delay ? 0 : u;
            p.scale = kPopFromScale + (1 - kPopFromScale) * easeOutBack(u);
            break;
        case Kind::fade:
            p.alpha = u;
            p.scale = 1;
            break;
        case Kind::press:
            p.scale = tw.fromScale + (kPressedScale - tw.fromScale) * easeOutCubic(u);
            break;
        case Kind::release:
            p.scale = tw.fromScale + (1 - tw.fromScale) * easeOutBack(u);
            break;
        case Kind::shake:
            // Three full swings sideways, fading as u grows: the first peak, at u = 1/12, reaches
            // 11/12 of kShakePixels. The sine is 0 at u = 0, so the shake starts without a jump.
            p.offset = {kShakePixels * std::sin(u * 6 * kPi) * (1 - u), 0};
            break;
        case Kind::slide: {
            const float left = 1 - easeOutCubic(u);
            p.offset = {tw.fromOffset.x * left, tw.fromOffset.y * left};
            break;
        }
    }
    if (!ended) return true;
    // Resets only the fields of its own sort, so a slide that ends leaves a pop still running on
    // the same object undisturbed.
    if (tw.kind == Kind::shake || tw.kind == Kind::slide) p.offset = {0, 0};
    else {
        p.alpha = 1;
        p.scale = 1;
    }
    return false;
}

void Motion::update(float realSeconds) {
    for (auto it = tweens_.begin(); it != tweens_.end();) {
        Object* o = it->obj.get();
        // The object can be gone before its motion ends; its tween is then dropped without being
        // applied.
        if (!o) {
            it = tweens_.erase(it);
            continue;
        }
        it->t += realSeconds;
        // Either branch moves on by exactly one tween, since erase() returns the one after the
        // removed.
        it = apply(*o, *it) ? it + 1 : tweens_.erase(it);
    }
    for (auto& r : rings_) r.age += realSeconds;
    rings_.erase(std::remove_if(rings_.begin(), rings_.end(), [](const TouchRing& r) { return r.age >= kRingSeconds; }),
                 rings_.end());
}

}  // namespace tk
