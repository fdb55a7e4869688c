#include "levels/level2.h"

#include "levels/levels.h"
#include "platform/log.h"

namespace tk {

namespace {
const char* const kCoinTemplate = "other/level2_coin";
constexpr int kLevelIndex = 1;
}  // namespace

void level2::describe(Fields<level2>& f) {
    f.priv("startPos", &level2::startPos).priv("isMoved", &level2::isMoved).pubByCode("Coin", &level2::Coin);
}

bool level2::inThisLevel() {
    gameController* gc = controller();
    return gc && gc->level == kLevelIndex;
}

void level2::onCreate() {
    isMoved = false;
    startPos = object().position();
}

void level2::onPointerDown(const PointerEvent&) {
    if (!inThisLevel()) return;
    gameController* gc = controller();
    isMoved = true;
    gc->isCatch = true;
    GameServices& e = engine();
    if (const TemplateDef* def = e.loadTemplate(kCoinTemplate))
        Coin = Ref<Object>(e.instantiate(*def, gc->levelPre.object(), object().position(), object().eulerAngles()));
}

void level2::onUpdate() {
    gameController* gc = controller();
    // Once the win is handled the mode is back to menu, and a coin still
    // held stops following.
    if (!gc || gameController::currentMode != GameMode::game || !inThisLevel()) return;
    if (!gc->isCatch || !isMoved) return;
    if (Object* c = Coin.object()) c->setPosition(engine().input().primaryPosition());
}

void level2::onPointerUp(const PointerEvent&) {
    if (!inThisLevel()) return;
    isMoved = false;
    controller()->isCatch = false;
    // Never destroyed: coins that missed pile up on the purse.
    if (Object* c = Coin.object()) c->setPosition(startPos);
}

void level2_intoArea::describe(Fields<level2_intoArea>& f) { f.pub("isT", &level2_intoArea::isT); }

void level2_intoArea::onContactEnd(Object& other) {
    if (other.tag == tags::Tri) {
        if (!isT) return;
        if (isCatching()) {
            // Dragged through the bowl and out again, still held.
            logDebug("提示");
            return;
        }
        other.setActive(false);
        raiseWin();
        logDebug("Win");
    } else if (other.tag == tags::NoTri) {
        logDebug("提示");
    }
}

void addLevel2(ComponentTable& t) { t.add<level2>().add<level2_catchThing>().add<level2_intoArea>(); }

}  // namespace tk
