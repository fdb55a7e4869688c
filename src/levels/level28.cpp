/*
 * A press on the candle shows a flame that follows the pointer; when it touches the fuse, isFire
 * goes up, and the level plays the firework and raises the win. isFire also makes the candle
 * ignore later presses and releases, so a press cannot bring back the flame the fuse has hidden.
 */
#include "levels/level28.h"

#include "levels/levels.h"

namespace tk {

namespace {
constexpr int kLastSprite = 4;
}

void level28::describe(Fields<level28>& f) {
    f.pub("imgFire", &level28::imgFire)
        .pub("sprite", &level28::sprite)
        .pub("speed", &level28::speed)
        .pub("timer", &level28::timer)
        .priv("frameCount", &level28::frameCount)
        .pub("isFire", &level28::isFire);
}

void level28::onCreate() {
    hide(imgFire);
    isFire = false;
    timer = 0;
    frameCount = 0;
}

// The template's own picture shows first, then sprites 0 to 3; sprite 4 is
// set and gives way to the win in the next frame.
void level28::onUpdate() {
    if (resultRaised() || !isFire) return;
    show(imgFire);
    if (frameCount > kLastSprite) {
        hide(imgFire);
        raiseWin();
        return;
    }
    timer += engine().time().deltaTime;
    if (timer < speed) return;
    // A missing entry leaves the picture as it is, but frameCount still advances, so a shorter
    // list reaches the win after the same number of steps.
    if (imgFire && frameCount < static_cast<int>(sprite.size()))
        imgFire->picture = sprite[static_cast<size_t>(frameCount)];
    // The overshoot is dropped: with speed 0.5 and frames of 0.2 s the change comes at 0.6, and
    // the extra 0.1 does not shorten the next wait.
    timer = 0;
    ++frameCount;
}

void level28_Catch::describe(Fields<level28_Catch>& f) {
    f.pub("imgFire", &level28_Catch::imgFire)
        .pub("isAppear", &level28_Catch::isAppear)
        .pub("level", &level28_Catch::level);
}

void level28_Catch::onCreate() {
    isAppear = false;
    hide(imgFire);
}

void level28_Catch::onUpdate() {
    if (!isAppear) return;
    if (Object* flame = imgFire.object()) flame->setPosition(engine().input().primaryPosition());
}

void level28_Catch::onPointerDown(const PointerEvent&) {
    if (fuseLit()) return;
    isAppear = true;
    show(imgFire);
}

void level28_Catch::onPointerUp(const PointerEvent&) {
    if (fuseLit()) return;
    isAppear = false;
    hide(imgFire);
}

void level28_Tri::describe(Fields<level28_Tri>& f) {
    f.pub("catchScr", &level28_Tri::catchScr).pub("level", &level28_Tri::level);
}

void level28_Tri::onContactBegin(Object& other) {
    if (other.tag != tags::Tri || isCatching()) return;
    if (level) level->isFire = true;
    if (catchScr) hide(catchScr->imgFire);
}

void addLevel28(ComponentTable& t) { t.add<level28>().add<level28_Catch>().add<level28_Tri>(); }

}  // namespace tk
