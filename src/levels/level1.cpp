#include "levels/level1.h"

#include "levels/levels.h"
#include "platform/log.h"

namespace tk {

void level1Tri::describe(Fields<level1Tri>& f) { f.pub("reachObj", &level1Tri::reachObj); }

void level1Tri::onContactEnd(Object& other) {
    // A contact that ends while the gong is still held is a drag across the
    // house, not a drop on it.
    if (other.tag != tags::Tri || isCatching()) return;
    other.setActive(false);
    show(reachObj);
    raiseWin();
    logDebug("Win");
}

void addLevel1(ComponentTable& t) { t.add<level1>().add<level1Tri>(); }

}  // namespace tk
