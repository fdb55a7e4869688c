#include "levels/level10.h"

#include "levels/levels.h"

namespace tk {

namespace {
constexpr float kWaitBeforeWalk = 0.5f;  // seconds
constexpr float kDoorX = 245.0f;         // local x where the door opens
constexpr float kStopX = 20.0f;          // local x where he stops and looks
const Vec3 kStep{-0.5f, 0, 0};           // per 60th of a second, in his own axes
constexpr int kRightBook = 1;
}  // namespace

void level10::describe(Fields<level10>& f) {
    f.pubByCode("index", &level10::index)
        .pub("player", &level10::player)
        .pub("door", &level10::door)
        .priv("timer", &level10::timer);
}

void level10::onCreate() {
    timer = 0;
    index = 0;
}

void level10::onUpdate() {
    Object* walker = player.object();
    if (!walker) return;
    logNumber(walker->localPosition().x);
    if (timer < kWaitBeforeWalk) {
        timer += engine().time().deltaTime;
        return;
    }
    if (walker->localPosition().x <= kDoorX) {
        hide(entry(door, 0));
        show(entry(door, 1));
        if (walker->localPosition().x < kStopX) {
            // Raised again every frame from here on; the controller takes the first.
            if (index == kRightBook) raiseWin();
            else raiseFail();
            return;
        }
    }
    walker->translate(tunedStep(engine(), kStep));
}

void level10_catch::describe(Fields<level10_catch>& f) {
    // The drag's members live in its base; a field needs a member of this class.
    f.pub("level", &level10_catch::level)
        .pub("index", &level10_catch::index)
        .pubByCode("isMoved", static_cast<bool level10_catch::*>(&level10_catch::isMoved))
        .priv("startPos", static_cast<Vec3 level10_catch::*>(&level10_catch::startPos));
}

void level10_catch::onPointerDown(const PointerEvent& e) {
    // Only while the desk is empty; a book on it is final.
    if (!level || level->index != 0) return;
    DragComponent::onPointerDown(e);
}

void level10_Tri::describe(Fields<level10_Tri>& f) {
    f.pub("level", &level10_Tri::level).pub("imgBook", &level10_Tri::imgBook);
}

// Runs once the released book is back on the shelf: its contact with the
// desk ends then, while nothing is held any more.
void level10_Tri::onContactEnd(Object& other) {
    if (other.tag != tags::Tri || isCatching()) return;
    other.setActive(false);
    auto* book = other.getComponent<level10_catch>();
    const int number = book ? book->index : 0;
    if (level) level->index = number;
    show(entry(imgBook, number - 1));
    setEnabled(false);
}

void addLevel10(ComponentTable& t) { t.add<level10>().add<level10_catch>().add<level10_Tri>(); }

}  // namespace tk
