#include "levels/level16.h"

#include "levels/levels.h"
#include "platform/log.h"

namespace tk {

void level16::describe(Fields<level16>& f) {
    f.pub("audHH", &level16::audHH)
        .pub("audLW", &level16::audLW)
        .pub("timer", &level16::timer)
        .pub("audT", &level16::audT)
        .priv("isClick", &level16::isClick)
        .pub("imgHH", &level16::imgHH)
        .pub("imgLW", &level16::imgLW)
        .pub("imgOther", &level16::imgOther);
}

void level16::onCreate() {
    isClick = false;
    timer = 0;
    audT = 0;
}

// Every frame of the window (1.0, 1.1]: the clock runs at double speed there
// and the note starts afresh each time, so it is heard from the last one.
void level16::playFirstSound() {
    show(imgHH);
    show(imgOther);
    timer += engine().time().deltaTime;
    if (audHH) audHH->play();
    logDebug("124");
}

// No guard on the result: a release after it raises one again, which the
// controller ignores once it has handled the first.
void level16::listenForTheHold() {
    if (timer >= 2.2f && timer <= 2.3f) hide(imgHH);
    if (timer >= 2.8f && timer <= 2.9f) hide(imgOther);
    const Input& in = engine().input();
    if (in.primaryWentDown()) {
        show(imgLW);
        if (audLW) audLW->play();
        isClick = true;
    }
    if (in.primaryWentUp()) {
        hide(imgLW);
        isClick = false;
        if (audLW) audLW->stop();
        if (audT > 1.0f && audT < 1.3f) raiseWin();
        else raiseFail();
    }
}

void level16::onUpdate() {
    const float dt = engine().time().deltaTime;
    timer += dt;
    if (timer > 1.1f) listenForTheHold();
    else if (timer > 1.0f) playFirstSound();
    // From the frame of the press up to the frame before the release.
    if (isClick) audT += dt;
}

void addLevel16(ComponentTable& t) { t.add<level16>(); }

}  // namespace tk
