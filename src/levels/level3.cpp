/*
 * Runs a short picture sequence and then hands control to the tilt of the device: level3 slides
 * imgWF by the accelerometer, while level3_move, after a pause of its own, walks its object left
 * or right by the screen orientation. level3_Tri ends the level on contact, its isT choosing win
 * or loss, and the movers read the controller's result flags to stop or to tip over.
 * level3_RollBanan scrolls its picture independently of them.
 */
#include "levels/level3.h"

#include "levels/levels.h"

namespace tk {

namespace {
const Vec3 kQuarterTurn{0, 0, 90};

// Keeps a lerp share within 0 to 1, so a frame longer than a second ends on the target instead of
// turning past it.
float clamp01(float t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }
}  // namespace

void level3::describe(Fields<level3>& f) {
    f.pub("imgWF", &level3::imgWF)
        .pub("imgBanana", &level3::imgBanana)
        .pub("banana", &level3::banana)
        .pub("count", &level3::count)
        .priv("timer", &level3::timer)
        .pub("speed", &level3::speed)
        .priv("aniTime", &level3::aniTime)
        .priv("isTrue", &level3::isTrue);
}

void level3::onCreate() {
    count = 0;
    timer = 0;
    aniTime = 0;
    isTrue = false;
}

void level3::onUpdate() {
    const float dt = engine().time().deltaTime;
    if (resultRaised()) {
        // Lasts one frame at most: the controller clears the flag as it handles it.
        if (Object* wf = imgWF.object())
            wf->setEulerAngles(Vec3::lerp(object().eulerAngles(), kQuarterTurn, clamp01(dt)));
        return;
    }
    const float ax = engine().input().accelerometer().x;
    if (timer <= 2.0f) {
        aniTime += dt;
        if (aniTime >= 0.18f) {
            // Eleven pictures fit into the two seconds; a shorter list just holds its last one.
            if (imgBanana && count >= 0 && count < static_cast<int>(banana.size()))
                imgBanana->picture = banana[static_cast<size_t>(count)];
            aniTime = 0;
            // Runs on past the end of the list, hence the range check before the picture is read.
            ++count;
        }
        timer += dt;
    } else if (Object* wf = imgWF.object()) {
        const float step = tunedStep(engine(), speed);
        // Readings from -0.3 to 0.3 move nothing, so a slight tilt leaves it in place.
        if (ax < -0.3f) wf->translate({-step, 0, 0});
        else if (ax > 0.3f) wf->translate({step, 0, 0});
    }
    logNumber(ax);
}

void level3_move::describe(Fields<level3_move>& f) {
    f.pub("speed", &level3_move::speed).priv("timer", &level3_move::timer).pub("say", &level3_move::say);
}

void level3_move::onCreate() { timer = 0; }

void level3_move::onUpdate() {
    gameController* gc = controller();
    if (gc && gc->isWin) {
        // He slips: each frame turns him by the frame-time share of what is left.
        object().setEulerAngles(Vec3::lerp(object().eulerAngles(), kQuarterTurn, clamp01(engine().time().deltaTime)));
        return;
    }
    if (gc && gc->isFail) return;
    if (timer <= 1.0f) {
        timer += engine().time().deltaTime;
        return;
    }
    for (auto& bubble : say) hide(bubble);
    // Upright portrait only; every other orientation walks the other way.
    const float step = tunedStep(engine(), speed);
    if (engine().input().orientation() == Orientation::Portrait) object().translate({-step, 0, 0});
    else object().translate({step, 0, 0});
}

void level3_RollBanan::describe(Fields<level3_RollBanan>& f) {
    f.pub("speed", &level3_RollBanan::speed)
        .priv("timer", &level3_RollBanan::timer)
        .priv("frameCount", &level3_RollBanan::frameCount);
}

void level3_RollBanan::onCreate() {
    timer = 0;
    frameCount = 0;
}

void level3_RollBanan::onUpdate() {
    // Ten steps in all: a frameCount of 9 still lets one through, which sets the offset to 1.0. A
    // speed of zero would break the division below, and a negative one would make the step
    // negative.
    if (frameCount > 9 || speed <= 0) return;
    const float step = 1.0f / speed;
    timer += engine().time().deltaTime;
    // One step a frame at most: with speed 10 and timer at 0.25, this frame leaves 0.15 and the
    // next one steps again.
    if (timer >= step) {
        ++frameCount;
        timer -= step;  // the remainder carries over, so the pace stays even
        if (Image* im = object().image()) im->uvOffset = {static_cast<float>(frameCount) * 0.1f, 0};
    }
}

void level3_Tri::describe(Fields<level3_Tri>& f) { f.pub("isT", &level3_Tri::isT); }

void level3_Tri::onContactBegin(Object& other) {
    if (other.tag != tags::Tri) return;
    if (isT) raiseWin();
    else raiseFail();
}

void addLevel3(ComponentTable& t) { t.add<level3>().add<level3_move>().add<level3_RollBanan>().add<level3_Tri>(); }

}  // namespace tk
