#include "levels/level15.h"

#include <cmath>

#include "levels/levels.h"

namespace tk {

namespace {

// The centre sits this far below the midpoint of a hop, so that the shorter
// turn from one marker to the next passes above the line between them.
const Vec3 kBelowMidpoint{0, 2, 0};

float length(const Vec3& v) { return std::sqrt(v.sqrMagnitude()); }
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Spherical interpolation of two vectors: the direction turns through the
// angle between them, the length changes linearly; t is clamped to 0..1.
Vec3 slerp(const Vec3& a, const Vec3& b, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const float la = length(a), lb = length(b);
    if (la < 1e-6f || lb < 1e-6f) return Vec3::lerp(a, b, t);
    const Vec3 ua = a * (1 / la), ub = b * (1 / lb);
    const float c = std::fmax(-1.0f, std::fmin(1.0f, dot(ua, ub)));
    const float angle = std::acos(c);
    Vec3 axis = cross(ua, ub);
    float axisLen = length(axis);
    if (axisLen < 1e-6f) {
        if (c > 0) return Vec3::lerp(a, b, t);  // same direction: only the length changes
        // Opposite: any perpendicular axis is as short a turn as another.
        axis = std::fabs(ua.x) < 0.9f ? cross(ua, {1, 0, 0}) : cross(ua, {0, 1, 0});
        axisLen = length(axis);
    }
    axis = axis * (1 / axisLen);
    // Rodrigues' rotation of ua about the axis; ua is perpendicular to it.
    const float turn = angle * t;
    const Vec3 dir = ua * std::cos(turn) + cross(axis, ua) * std::sin(turn);
    return dir * (la + (lb - la) * t);
}

}  // namespace

void level15::describe(Fields<level15>& f) {
    f.pub("pos", &level15::pos)
        .pub("index", &level15::index)
        .pub("btnDrum", &level15::btnDrum)
        .priv("center", &level15::center)
        .priv("timer", &level15::timer)
        .pub("imgDrum", &level15::imgDrum)
        .priv("deltaT", &level15::deltaT)
        .pub("btnTrue", &level15::btnTrue);
}

Vec3 level15::marker(int k) const {
    if (k < 0 || static_cast<size_t>(k) >= pos.size()) return {};
    Object* o = pos[static_cast<size_t>(k)].object();
    return o ? o->position() : Vec3{};
}

void level15::aimHop() { center = (marker(index) + marker(index - 1)) * 0.5f - kBelowMidpoint; }

void level15::onCreate() {
    for (auto& drum : btnDrum)
        if (drum) drum->addListener([this] { DrumClick(); });
    if (btnTrue) btnTrue->addListener([this] { TrueClick(); });
    timer = 0;
    index = 1;
    deltaT = 0;
    aimHop();
}

// The first tap decides; the drum hops on regardless.
void level15::DrumClick() {
    if (!resultRaised()) raiseFail();
}

void level15::TrueClick() {
    if (!resultRaised()) raiseWin();
}

void level15::onUpdate() {
    const float dt = engine().time().deltaTime;
    timer += dt;
    if (timer >= 1) {
        index = index == 6 ? 1 : index + 1;
        aimHop();
        deltaT = 0;
        timer = 0;
        return;
    }
    deltaT += 2 * dt;
    // The last two hops take half the time: easy to miss where they land.
    const float f = index < 5 ? deltaT : 2 * deltaT;
    if (Object* drum = imgDrum.object())
        drum->setPosition(center + slerp(marker(index - 1) - center, marker(index) - center, f));
}

void addLevel15(ComponentTable& t) { t.add<level15>(); }

}  // namespace tk
