#include "levels/level14.h"

#include "levels/levels.h"

namespace tk {

namespace {
// A force for one physics step, not an impulse: how far a kick carries is
// tuned by the ball's mass and damping in the template.
constexpr float kKick = 5000;
constexpr float kClosingDelay = 2;  // seconds from the first kick to the result
}  // namespace

void level14::describe(Fields<level14>& f) {
    f.pubByCode("body", &level14::body)
        .pub("btnBall", &level14::btnBall)
        .pub("isRight", &level14::isRight)
        .priv("isT", &level14::isT)
        .pub("t", &level14::t);
}

void level14::onCreate() {
    t = 0;
    isRight = false;
    isT = false;
    if (Object* ball = btnBall.object()) body = Ref<Body>(ball);
    if (btnBall) btnBall->addListener([this] { BallClick(); });
}

// Every tap kicks again, the way the question lets the ball go.
void level14::BallClick() {
    isT = true;
    if (body) body->addForce({isRight ? kKick : -kKick, 0, 0});
}

// Judged by the words alone when the delay ends, wherever the ball went.
void level14::onUpdate() {
    if (resultRaised() || !isT) return;
    t += engine().time().deltaTime;
    if (t < kClosingDelay) return;
    if (isRight) raiseWin();
    else raiseFail();
}

void level14_Tri::describe(Fields<level14_Tri>& f) {
    f.pub("level", &level14_Tri::level)
        .pub("index", &level14_Tri::index)
        .pub("drag", &level14_Tri::drag)
        .pub("img", &level14_Tri::img);
}

// Runs once the released word is back at its start: its contact with the
// place it was dropped on ends then, while nothing is held any more.
void level14_Tri::onContactEnd(Object& other) {
    if (other.tag != tags::Tri || isCatching()) return;
    auto* word = other.getComponent<level14_Catch>();
    if (!word || word->index != index) return;
    hide(entry(drag, 0));
    hide(entry(drag, 1));
    for (int k = 0; k < 2; ++k)
        if (Object* swapped = entry(img, k).object())
            if (Image* picture = swapped->image()) picture->drawn = true;
    if (level) level->isRight = true;
}

void addLevel14(ComponentTable& t) { t.add<level14>().add<level14_Catch>().add<level14_Tri>(); }

}  // namespace tk
