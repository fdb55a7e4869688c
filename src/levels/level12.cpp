#include "levels/level12.h"

#include "levels/levels.h"

namespace tk {

namespace {
constexpr float kDrift = 0.6f;        // per 60th of a second, up or to the left
constexpr float kEscapeHeight = 150;  // local y: out of reach above
constexpr float kEscapeLeft = -525;   // local x: gone past the pine

Ref<Image> at(const std::vector<Ref<Image>>& pictures, size_t k) {
    return k < pictures.size() ? pictures[k] : Ref<Image>();
}

bool playing() { return controller() && !resultRaised() && gameController::currentMode == GameMode::game; }
}  // namespace

void level12::describe(Fields<level12>& f) {
    f.pub("target", &level12::target)
        .pub("isClick", &level12::isClick)
        .pub("imgWind", &level12::imgWind)
        .priv("t", &level12::t);
}

void level12::onCreate() {
    t = 0;
    isClick = false;
}

void level12::onUpdate() {
    Object* balloon = target.object();
    if (!balloon) return;
    if (playing()) {
        if (isClick) blow(*balloon, engine().time().deltaTime);
        else calm(*balloon);
    }
    // Also after the result: a balloon already gone stays a loss.
    if (outOfReach(*balloon)) raiseFail();
}

// One gust is three pictures of 0.3 s each; the frame after the last one
// only starts the next gust.
void level12::blow(Object& balloon, float dt) {
    if (t < 0.3f) {
        show(at(imgWind, 0));
        hide(at(imgWind, 2));
        t += dt;
    } else if (t <= 0.6f) {
        show(at(imgWind, 1));
        hide(at(imgWind, 0));
        t += dt;
    } else if (t <= 0.9f) {
        show(at(imgWind, 2));
        hide(at(imgWind, 1));
        t += dt;
    } else {
        t = 0;
    }
    balloon.translate({-tunedStep(engine(), kDrift), 0, 0});
}

void level12::calm(Object& balloon) {
    t = 0;
    for (auto& w : imgWind) hide(w);
    balloon.translate({0, tunedStep(engine(), kDrift), 0});
}

bool level12::outOfReach(const Object& balloon) const {
    return balloon.localPosition().y >= kEscapeHeight || balloon.localPosition().x <= kEscapeLeft;
}

void level12_Catch::onPointerDown(const PointerEvent&) { setHeld(true); }
void level12_Catch::onPointerUp(const PointerEvent&) { setHeld(false); }
void level12_Catch::onPointerExit(const PointerEvent&) { setHeld(false); }

void level12_Catch::setHeld(bool held) {
    if (level) level->isClick = held;
}

void level12_Tri::onContactBegin(Object& other) {
    if (other.tag == tags::Tri) raiseWin();
}

void addLevel12(ComponentTable& t) { t.add<level12>().add<level12_Catch>().add<level12_Tri>(); }

}  // namespace tk
