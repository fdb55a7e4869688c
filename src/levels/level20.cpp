#include "levels/level20.h"

#include "levels/levels.h"

namespace tk {

namespace {

const std::vector<int> kAnswer{1, 4, 3, 1, 1};

}  // namespace

void level20::describe(Fields<level20>& f) {
    f.pubByCode("imgM", &level20::imgM)
        .pub("btnClear", &level20::btnClear)
        .pub("count", &level20::count)
        .pub("list", &level20::list);
}

void level20::onCreate() {
    count = 0;
    if (btnClear) btnClear->addListener([this] { ClearClick(); });
}

// Marked in every frame while all five are filled, whatever the controller
// has made of the last mark: it handles only the first.
void level20::onUpdate() {
    if (count != 5) return;
    if (list == kAnswer) raiseWin();
    else raiseFail();
}

void level20::ClearClick() {
    count = 0;
    for (int i = 0; i < 5; ++i) {
        if (static_cast<size_t>(i) < list.size()) list[static_cast<size_t>(i)] = 0;
        if (Object* copy = entry(imgM, i).object()) engine().scene().destroy(copy);
    }
}

void level20_Tri::describe(Fields<level20_Tri>& f) {
    f.pub("index", &level20_Tri::index).pub("level", &level20_Tri::level);
}

// Runs once the released tile is back in its row: its contact with the box
// it was let go over ends then, while nothing is held any more.
void level20_Tri::onContactEnd(Object& other) {
    if (other.tag != tags::Tri || !level || index < 0 || index >= 5) return;
    const auto box = static_cast<size_t>(index);
    if (box >= level->imgM.size() || box >= level->list.size()) return;
    if (level->imgM[box] || isCatching()) return;
    Object* copy = engine().copyObject(other, &level->object(), object().position(), object().eulerAngles());
    if (!copy) return;
    level->imgM[box] = Ref<Object>(copy);
    level->count += 1;
    auto* tile = other.getComponent<level20_Touch>();
    level->list[box] = tile ? tile->index : 0;
}

void addLevel20(ComponentTable& t) { t.add<level20>().add<level20_Touch>().add<level20_Tri>(); }

}  // namespace tk
