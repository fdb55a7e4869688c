#include "levels/level27.h"

#include "levels/levels.h"

namespace tk {

void level27::describe(Fields<level27>& f) { f.pub("btnGood", &level27::btnGood).pub("btnBad", &level27::btnBad); }

void level27::onCreate() {
    if (btnBad) btnBad->addListener([this] { BadClick(); });
    if (btnGood) btnGood->addListener([this] { GoodClick(); });
}

// Only the first choice counts: a second click while it is being handled
// finds a flag already up.
void level27::GoodClick() {
    if (!resultRaised()) raiseWin();
}

void level27::BadClick() {
    if (!resultRaised()) raiseFail();
}

void addLevel27(ComponentTable& t) { t.add<level27>(); }

}  // namespace tk
