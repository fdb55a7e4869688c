#include "ui/levelProgress.h"

#include <string>

#include "core/solvedLevels.h"
#include "ui/closeLevelPanel.h"

namespace tk {

namespace {

// An arrow with no page behind it stays clickable (its click sound is
// part of the panel) but fades back.
const Color kArrowLit{255, 255, 255, 255};
const Color kArrowDim{200, 194, 184, 110};

void dim(const Ref<Button>& arrow, bool dimmed) {
    if (Object* o = arrow.object(); o && o->image()) o->image()->color = dimmed ? kArrowDim : kArrowLit;
}

}  // namespace

void levelProgress::describe(Fields<levelProgress>& f) {
    f.pub("pageDots", &levelProgress::pageDots)
        .pubByCode("imgDot", &levelProgress::imgDot)
        .pub("txtDone", &levelProgress::txtDone);
}

float levelProgress::dotX(int page, int pages) {
    return (static_cast<float>(page) - static_cast<float>(pages - 1) / 2.0f) * kDotStep;
}

void levelProgress::onCreate() { buildDots(); }

// One dot a page of the strip, centred on the row, named by its page number
// as the plays count them (imgDot1 ...).
void levelProgress::buildDots() {
    imgDot.clear();
    Object* row = pageDots.object();
    const TemplateDef* dot = row ? engine().loadTemplate(kDotTemplate) : nullptr;
    if (!dot) return;
    const int pages = closeLevelPanel::pageCount();
    for (int i = 0; i < pages; ++i) {
        Object* o = engine().instantiate(*dot, row);
        if (!o) return;
        o->name += std::to_string(i + 1);
        o->setLocalPosition({dotX(i, pages), 0, 0});
        imgDot.emplace_back(o);
    }
}

// The store is read every frame the panel is shown: a win, a skip or a
// trial changes it while the panel is away, and there are only 28 keys.
void levelProgress::onUpdate() {
    UIController* ui = UIController::instance;
    if (!ui || !isShown(ui->choseLevelPanel)) return;
    if (closeLevelPanel* sel = ui->choselevel.get()) {
        showMarks(sel->imgDone);
        showPage(sel->index);
        dim(sel->btnLeft, sel->index <= 0);
        dim(sel->btnRight, sel->index >= closeLevelPanel::pageCount() - 1);
    }
}

void levelProgress::showMarks(const std::vector<Ref<Object>>& imgDone) {
    const SettingsStore& store = engine().store();
    for (size_t i = 0; i < imgDone.size(); ++i)
        setShown(imgDone[i], solvedLevels::isSolved(store, static_cast<int>(i)));
    if (txtDone) {
        const int total = gameController::levelCount();
        txtDone->text = "已完成 " + std::to_string(solvedLevels::count(store, total)) + "/" + std::to_string(total);
    }
}

void levelProgress::showPage(int page) {
    for (size_t i = 0; i < imgDot.size(); ++i)
        if (imgDot[i]) imgDot[i]->picture.path = static_cast<int>(i) == page ? "art/ui/dot_on" : "art/ui/dot_off";
}

}  // namespace tk
