#include "levels/level6.h"

#include "levels/levels.h"

namespace tk {

namespace {
const char* const kQuestion1 = "第一题：暗香疏影形容的是梅花？";
const char* const kQuestion2 = "第二题：宝刀未老的典故与冯远岫有关？";
const char* const kQuestion3 = "第三题：五音阶的顺序为宫、商、角、徵、羽？";

void showMark(const std::vector<Ref<Image>>& marks, size_t i) {
    if (i < marks.size()) show(marks[i]);
}
bool anyShown(const std::vector<Ref<Image>>& marks) {
    for (auto& m : marks)
        if (shown(m)) return true;
    return false;
}
}  // namespace

void level6::describe(Fields<level6>& f) {
    f.pub("btnStart", &level6::btnStart)
        .pub("btnA", &level6::btnA)
        .pub("btnB", &level6::btnB)
        .pub("panel", &level6::panel)
        .pub("txtQuestion", &level6::txtQuestion)
        .pub("imgA", &level6::imgA)
        .pub("imgB", &level6::imgB)
        .pub("index", &level6::index)
        .priv("timer", &level6::timer);
}

void level6::onCreate() {
    index = 1;
    timer = 0;
    if (txtQuestion) txtQuestion->text = kQuestion1;
    if (btnA) btnA->addListener([this] { AClick(); });
    if (btnB) btnB->addListener([this] { BClick(); });
    if (btnStart) btnStart->addListener([this] { StartClick(); });
}

// Only the card: the answer buttons take answers whether it was read or not.
void level6::StartClick() { show(panel); }

// The question moves on at once; the text only follows when the mark goes,
// so a quick second answer is already judged against the next question.
void level6::AClick() {
    switch (index) {
        case 1:
            showMark(imgA, 0);
            index = 2;
            break;
        case 2:
            showMark(imgA, 1);
            raiseFail();
            break;
        default:
            showMark(imgA, 0);
            raiseWin();
            break;
    }
}

void level6::BClick() {
    if (index == 2) {
        showMark(imgB, 0);
        index = 3;
    } else {
        showMark(imgB, 1);
        raiseFail();
    }
}

void level6::onUpdate() {
    if (resultRaised()) return;
    if (!anyShown(imgA) && !anyShown(imgB)) return;
    timer += engine().time().deltaTime;
    if (timer < 1.5f) return;
    timer = 0;
    for (auto& m : imgA) hide(m);
    for (auto& m : imgB) hide(m);
    if (txtQuestion) txtQuestion->text = index == 2 ? kQuestion2 : kQuestion3;
}

void addLevel6(ComponentTable& t) { t.add<level6>(); }

}  // namespace tk
