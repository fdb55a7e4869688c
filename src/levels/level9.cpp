#include "levels/level9.h"

#include "levels/levels.h"

namespace tk {

namespace {
constexpr float kContactToWin = 5.0f;  // seconds
}  // namespace

void level9::describe(Fields<level9>& f) {
    f.pub("timer", &level9::timer)
        .pub("imgTemper", &level9::imgTemper)
        .pub("temPos", &level9::temPos)
        .priv("isTri", &level9::isTri);
}

void level9::onCreate() {
    isTri = false;
    timer = 0;
}

void level9::onPointerEnter(const PointerEvent&) { isTri = true; }
void level9::onPointerExit(const PointerEvent&) { isTri = false; }

void level9::onUpdate() {
    if (resultRaised()) return;
    if (isTri) {
        const float dt = engine().time().deltaTime;
        timer += dt;
        // Closes the frame time's share of what is left: quick at first,
        // slower near the mark, and still once the finger is gone.
        Object* column = imgTemper.object();
        Object* mark = temPos.object();
        if (column && mark) column->setPosition(Vec3::lerp(column->position(), mark->position(), dt));
    }
    if (timer >= kContactToWin) raiseWin();
}

void addLevel9(ComponentTable& t) { t.add<level9>(); }

}  // namespace tk
