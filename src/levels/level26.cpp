/*
 * Flies a bird along the same path again and again and judges the shutter by one shared flag.
 * level26_Tri sets and clears isEnter as contact with an object tagged Tri begins and ends, and
 * PlayClick wins or loses on its value at that instant.
 */
#include "levels/level26.h"

#include "levels/levels.h"

namespace tk {

namespace {
// The flight ends where the bird's local x reaches this, just past the right edge.
constexpr float kFlightEnd = 600;
constexpr float kStep = 3;  // per 60th of a second
}  // namespace

void level26::describe(Fields<level26>& f) {
    f.pub("btnPlay", &level26::btnPlay)
        .pub("isEnter", &level26::isEnter)
        .pub("imgBird", &level26::imgBird)
        .priv("startPos", &level26::startPos);
}

void level26::onCreate() {
    // Read before the first step, since every later flight restarts from here.
    if (Object* bird = imgBird.object()) startPos = bird->position();
    if (btnPlay) btnPlay->addListener([this] { PlayClick(); });
    isEnter = false;
}

void level26::onUpdate() {
    Object* bird = imgBird.object();
    if (!bird) return;
    // At local x 599 the bird still takes a step; the first frame that finds it at 600 or beyond
    // puts it back instead.
    if (bird->localPosition().x < kFlightEnd) bird->translate({tunedStep(engine(), kStep), 0, 0});
    else bird->setPosition(startPos);
}

void level26::PlayClick() {
    if (resultRaised()) return;
    if (isEnter) raiseWin();
    else raiseFail();
}

void level26_Tri::describe(Fields<level26_Tri>& f) { f.pub("level", &level26_Tri::level); }

void level26_Tri::onContactBegin(Object& other) {
    if (other.tag == tags::Tri && level) level->isEnter = true;
}

void level26_Tri::onContactEnd(Object& other) {
    if (other.tag == tags::Tri && level) level->isEnter = false;
}

void addLevel26(ComponentTable& t) { t.add<level26>().add<level26_Tri>(); }

}  // namespace tk
