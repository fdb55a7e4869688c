#include "levels/level5.h"

#include "levels/levels.h"

namespace tk {

namespace {
Object* objectAt(const std::vector<Ref<Button>>& v, size_t i) { return i < v.size() ? v[i].object() : nullptr; }
}  // namespace

void level5::describe(Fields<level5>& f) {
    f.pub("btnCap", &level5::btnCap)
        .pub("btnCup", &level5::btnCup)
        .pub("timer", &level5::timer)
        .pub("imgBall", &level5::imgBall)
        .priv("startPos", &level5::startPos)
        .pub("capPos", &level5::capPos)
        .priv("isWin", &level5::isWin)
        .priv("winT", &level5::winT)
        .pub("img", &level5::img);
}

void level5::onCreate() {
    winT = 0;
    isWin = false;
    // The ball, the cups and the cap share one parent, so local places can be swapped freely.
    startPos.assign(4, Vec3{});
    for (size_t i = 0; i < 3; ++i)
        if (Object* cup = objectAt(btnCup, i)) startPos[i] = cup->localPosition();
    if (Object* cap = btnCap.object()) startPos[3] = cap->localPosition() - Vec3{0, 2, 0};

    if (btnCap) btnCap->addListener([this] { CapClick(); });
    for (size_t i = 0; i < btnCup.size() && i < 3; ++i)
        if (btnCup[i]) btnCup[i]->addListener([this, i] { CupClick(static_cast<int>(i)); });
}

void level5::CapClick() {
    if (Object* cap = btnCap.object()) cap->setLocalPosition(cap->localPosition() + Vec3{0, 30, 0});
    isWin = true;
}

void level5::CupClick(int i) {
    for (int j = 0; j < 3; ++j)
        if (j != i)
            if (Object* cup = objectAt(btnCup, static_cast<size_t>(j)))
                cup->setLocalPosition(startPos[static_cast<size_t>(j)]);
    Object* cup = objectAt(btnCup, static_cast<size_t>(i));
    if (!cup) return;
    const Vec3& home = startPos[static_cast<size_t>(i)];
    // Only a cup on its own place lifts; one already up, or moved away, stays as it is.
    if ((cup->localPosition() - home).sqrMagnitude() < 1e-10f) cup->setLocalPosition(home + Vec3{0, 8, 0});
}

void level5::onUpdate() {
    if (resultRaised()) return;
    const float dt = engine().time().deltaTime;
    if (isWin) {
        winT += dt;
        if (winT >= 1.0f) {
            raiseWin();
            for (auto& cup : btnCup)
                if (cup) cup->removeAllListeners();
            if (btnCap) btnCap->removeAllListeners();
        }
    }
    timer += dt;
    const float t = timer;
    Object* ball = imgBall.object();
    Object* cup0 = objectAt(btnCup, 0);
    Object* cup2 = objectAt(btnCup, 2);
    if (t < 1.5f) {
        if (ball) ball->setLocalPosition(Vec3::lerp(ball->localPosition(), startPos[0], dt));
    } else if (t < 2.0f) {
        // The blink: the outer cups crowd onto the middle one while the ball slips under the cap.
        if (cup0) cup0->setLocalPosition(startPos[1]);
        if (cup2) cup2->setLocalPosition(startPos[1]);
        if (ball) ball->setLocalPosition(startPos[3]);
    } else {
        if (cup0) cup0->setLocalPosition(startPos[0]);
        if (cup2) cup2->setLocalPosition(startPos[2]);
        hide(img);
    }
}

void addLevel5(ComponentTable& t) { t.add<level5>(); }

}  // namespace tk
