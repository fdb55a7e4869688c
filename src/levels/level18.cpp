#include "levels/level18.h"

#include <cmath>

#include "levels/levels.h"
#include "platform/log.h"

namespace tk {

namespace {
// The pushed block is light and every other one heavy, so that a push moves
// the one block and a collision hardly moves the others.
constexpr float kHeavy = 999;
constexpr float kLight = 0.1f;
constexpr float kPush = 500;

void setMass(Object& block, float mass) {
    if (Body* b = block.body()) b->setMass(mass);
}
}  // namespace

void level18::describe(Fields<level18>& f) {
    f.pubByCode("currentCube", &level18::currentCube)
        .pubByCode("oneTouch", &level18::oneTouch)
        .pub("cube", &level18::cube);
}

void level18::select(Object& block) {
    if (currentCube.object()) return;  // a second finger while one is selected
    for (auto& c : cube)
        if (Object* o = c.object()) setMass(*o, kHeavy);
    oneTouch = engine().input().primaryPosition();
    currentCube = &block;
}

// A swipe along the block's wrong axis, or an exact diagonal (which takes
// in a release where it was pressed), pushes nothing.
void level18::push(Object& block, Vec3 pointer) {
    setMass(block, kLight);
    auto* slider = block.getComponent<level18_Slider>();
    const bool isHor = slider && slider->isHor;
    const float dx = pointer.x - oneTouch.x, dy = pointer.y - oneTouch.y;
    Vec3 direction;
    if (std::fabs(dx) > std::fabs(dy)) {
        if (!isHor) return;
        direction = {dx > 0 ? 1.0f : -1.0f, 0, 0};
    } else if (std::fabs(dx) < std::fabs(dy)) {
        if (isHor) return;
        if (dy < 0) logDebug("124");
        direction = {0, dy > 0 ? 1.0f : -1.0f, 0};
    } else {
        return;
    }
    if (Body* b = block.body()) b->addForce(direction * kPush);
}

void level18::onUpdate() {
    Object* block = currentCube.object();
    if (!engine().input().primaryWentUp() || !block) return;
    push(*block, engine().input().primaryPosition());
    currentCube = Ref<Object>();  // pushed or not, the swipe is over
}

void level18_Slider::describe(Fields<level18_Slider>& f) {
    f.pub("level", &level18_Slider::level).pub("isHor", &level18_Slider::isHor);
}

void level18_Slider::onPointerDown(const PointerEvent&) {
    if (level) level->select(object());
}

// Nothing else is asked: this level has no drag, so no one holds anything.
void level18_Tri::onContactBegin(Object& other) {
    if (other.tag == tags::Tri) raiseWin();
}

void addLevel18(ComponentTable& t) { t.add<level18>().add<level18_Slider>().add<level18_Tri>(); }

}  // namespace tk
