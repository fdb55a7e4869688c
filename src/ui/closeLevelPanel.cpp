#include "ui/closeLevelPanel.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/gameController.h"
#include "core/solvedLevels.h"
#include "ui/UIController.h"

namespace tk {

void closeLevelPanel::describe(Fields<closeLevelPanel>& f) {
    f.pub("btnClose", &closeLevelPanel::btnClose)
        .pubByCode("btnLevel", &closeLevelPanel::btnLevel)
        .pub("btnRight", &closeLevelPanel::btnRight)
        .pub("btnLeft", &closeLevelPanel::btnLeft)
        .pub("samplePlay", &closeLevelPanel::samplePlay)
        .pub("btnAdv", &closeLevelPanel::btnAdv)
        .pub("btnSampleClose", &closeLevelPanel::btnSampleClose)
        .pubByCode("txtLevelName", &closeLevelPanel::txtLevelName)
        .pub("index", &closeLevelPanel::index)
        .pub("page", &closeLevelPanel::page)
        .priv("mousePos", &closeLevelPanel::mousePos)
        .priv("pagePos", &closeLevelPanel::pagePos)
        .priv("isClick", &closeLevelPanel::isClick)
        .priv("b", &closeLevelPanel::b)
        .pub("btnNoAdvClose", &closeLevelPanel::btnNoAdvClose)
        .pub("NoAdvObj", &closeLevelPanel::NoAdvObj)
        .priv("imgDone", &closeLevelPanel::imgDone);
}

int closeLevelPanel::pageCount() { return std::max(1, (gameController::levelCount() + kPerPage - 1) / kPerPage); }

Vec3 closeLevelPanel::tilePosition(int levelIndex) {
    const int pageIndex = levelIndex / kPerPage;
    const float slot = static_cast<float>(levelIndex % kPerPage) - (kPerPage - 1) / 2.0f;
    return {static_cast<float>(pageIndex * kPageStep) + slot * kTileStep, kTileY, 0};
}

// One tile a catalogue row, named by its level number as the plays and the
// store's keys count them (btnLevel1, txtLevelName1, imgDone1).
void closeLevelPanel::buildTiles() {
    btnLevel.clear();
    txtLevelName.clear();
    imgDone.clear();
    Object* strip = page.object();
    const TemplateDef* tile = strip ? engine().loadTemplate(kTileTemplate) : nullptr;
    if (!tile) return;
    for (int i = 0; i < gameController::levelCount(); ++i) {
        Object* o = engine().instantiate(*tile, strip);
        if (!o) return;
        const std::string n = std::to_string(i + 1);
        o->name += n;
        o->setLocalPosition(tilePosition(i));
        Object* label = o->findChild("txtLevelName");
        Object* mark = o->findChild("imgDone");
        if (label) label->name += n;
        if (mark) mark->name += n;
        btnLevel.emplace_back(o);
        txtLevelName.emplace_back(label);
        imgDone.emplace_back(mark);
    }
}

void closeLevelPanel::onCreate() {
    buildTiles();
    b.clear();
    isClick = false;
    const int pages = pageCount();
    pagePos.assign(static_cast<size_t>(pages), Vec3{});
    mousePos = {0, 0, 0};
    const Vec3 origin = page.object() ? page.object()->position() : Vec3{};
    const float widthRatio = static_cast<float>(engine().screenWidth()) / kReferenceWidth;
    for (int i = 0; i < pages; ++i) {
        float s = static_cast<float>(i * kPageStep) * widthRatio;
        pagePos[static_cast<size_t>(i)] = origin - Vec3{1, 0, 0} * s;
    }
    index = 0;

    wire(btnClose, &closeLevelPanel::CloseClick);
    wire(btnSampleClose, &closeLevelPanel::SampleCloseClick);
    wire(btnLeft, &closeLevelPanel::LeftClick);
    wire(btnRight, &closeLevelPanel::RightClick);
    wire(btnAdv, &closeLevelPanel::AdvClick);
    wire(btnNoAdvClose, &closeLevelPanel::NoAdvCloseClick);
    entersWith(samplePlay, Entrance::pop());
    entersWith(NoAdvObj, Entrance::pop());
}

void closeLevelPanel::onStart() {
    SettingsStore& store = engine().store();
    for (size_t i = 0; i < btnLevel.size(); ++i) {
        const int n = static_cast<int>(i);
        b.push_back(n);
        if (i < txtLevelName.size() && txtLevelName[i]) txtLevelName[i]->text = "关卡" + std::to_string(n + 1);
        // A stored 1 means open; another value gives the closed picture. Keys use the 0-based
        // index and pictures the 1-based number, so index 4 reads the key ending in 4 and shows
        // picture 5.
        const bool open = store.getInt(memoryMessage::LEVEL + std::to_string(n)) == 1;
        Object* o = btnLevel[i].object();
        if (o && o->image())
            o->image()->picture.path = std::string(open ? "levelPic/open/" : "levelPic/close/") + std::to_string(n + 1);
        if (btnLevel[i]) {
            // Captured by value, so the listener keeps its own level index after the loop has
            // moved on.
            const int bound = b[i];
            btnLevel[i]->addListener([this, bound] { LevelClick(bound); });
        }
    }
}

void closeLevelPanel::onUpdate() {
    UIController* ui = UIController::instance;
    if (!ui || !isShown(ui->choseLevelPanel)) {
        wasShown_ = false;
        return;
    }
    if (!wasShown_) {
        wasShown_ = true;
        openWhereLeftOff();
        foreseeChoices();
    } else if (index != foreseenPage_) {
        foreseeChoices();
    }
    Back();
    Input& in = engine().input();
    if (in.primaryWentDown()) {
        isClick = true;
        mousePos = in.primaryPosition();
    }
    if (in.primaryWentUp() && isClick) {
        isClick = false;
        const float x = in.primaryPosition().x;
        if (x - mousePos.x >= kSwipe) {
            if (index >= 1) --index;
        } else if (mousePos.x - x >= kSwipe) {
            if (index <= pageCount() - 2) ++index;
        }
    }
    placeStrip();
}

// A page turn is drawn as a slide from where the strip was last put; the
// strip itself, and what a finger hits, is at its page at once.
void closeLevelPanel::placeStrip() {
    Object* p = page.object();
    if (!p || index < 0 || index >= static_cast<int>(pagePos.size())) return;
    const Vec3 at = pagePos[static_cast<size_t>(index)];
    if (placed_ && !(at == placedAt_)) engine().motion().slide(*p, {placedAt_.x - at.x, placedAt_.y - at.y});
    p->setPosition(at);
    placed_ = true;
    placedAt_ = at;
}

// The panel opens on the page of the first level not yet solved, the strip
// already there without sliding in. While that level stays the same, the
// panel reopens on the page it was left on.
void closeLevelPanel::openWhereLeftOff() {
    placed_ = false;
    const int first = firstUnsolved();
    if (first == openedFor_ || btnLevel.empty()) return;
    openedFor_ = first;
    index = std::min(first / kPerPage, pageCount() - 1);
}

// What the player may open next, the likeliest first: the first level not
// yet solved, the open levels of the page shown, then the nearest level of
// each page beside it, where a swipe goes.
void closeLevelPanel::foreseeChoices() {
    foreseenPage_ = index;
    gameController* c = gameController::instance;
    if (!c) return;
    std::vector<int> levels{firstUnsolved()};
    const int n = static_cast<int>(btnLevel.size());
    auto add = [&](int i) {
        if (i >= 0 && i < n && i != levels.front() &&
            engine().store().getInt(memoryMessage::LEVEL + std::to_string(i)) == 1)
            levels.push_back(i);
    };
    for (int i = index * kPerPage; i < (index + 1) * kPerPage; ++i) add(i);
    add((index + 1) * kPerPage);
    add(index * kPerPage - 1);
    c->foreseeLevels(levels);
}

// The last level once all are solved.
int closeLevelPanel::firstUnsolved() const {
    const int n = static_cast<int>(btnLevel.size());
    const SettingsStore& store = engine().store();
    for (int i = 0; i < n; ++i)
        if (!solvedLevels::isSolved(store, i)) return i;
    return n - 1;
}

// The trial offer and the no-advert dialog stay as they are for the next
// visit.
void closeLevelPanel::Back() { backToMenu(&UIController::choseLevelPanel); }

namespace {
// The arrows move the strip at once by whole reference steps; the next
// per-frame step puts it where the page index says.
float arrowStep(int screenWidth) { return static_cast<float>((screenWidth / 960) * closeLevelPanel::kPageStep); }
}  // namespace

void closeLevelPanel::LeftClick() {
    click();
    isClick = false;
    if (index <= 0) return;
    if (Object* p = page.object()) p->setPosition(p->position() + Vec3{arrowStep(engine().screenWidth()), 0, 0});
    --index;
}

void closeLevelPanel::RightClick() {
    click();
    isClick = false;
    if (index > pageCount() - 2) return;
    if (Object* p = page.object()) p->setPosition(p->position() - Vec3{arrowStep(engine().screenWidth()), 0, 0});
    ++index;
}

void closeLevelPanel::LevelClick(int i) {
    click();
    isClick = false;
    UIController* ui = UIController::instance;
    gameController* c = gameController::instance;
    if (c) c->level = i;
    if (engine().store().getInt(memoryMessage::LEVEL + std::to_string(i)) == 1) {
        if (c) c->play.start();
        if (ui) {
            setShown(ui->GamePanel, true);
            setShown(ui->choseLevelPanel, false);
        }
    } else {
        if (i >= 0 && i < static_cast<int>(btnLevel.size()))
            if (Object* o = btnLevel[static_cast<size_t>(i)].object()) engine().motion().shake(*o);
        setShown(samplePlay, true);
    }
}

void closeLevelPanel::CloseClick() {
    click();
    isClick = false;
    switchPanel(&UIController::choseLevelPanel, &UIController::menuPanel);
}

void closeLevelPanel::SampleCloseClick() {
    click();
    isClick = false;
    setShown(samplePlay, false);
}

// The offer stays open here, because grantReward recognises a trial reward by samplePlay being
// shown.
void closeLevelPanel::AdvClick() {
    click();
    isClick = false;
    showVideoOr("TRY", NoAdvObj);
}

void closeLevelPanel::NoAdvCloseClick() { setShown(NoAdvObj, false); }

void closeLevelPanel::showOpen(int levelIndex) {
    if (levelIndex < 0 || levelIndex >= static_cast<int>(btnLevel.size())) return;
    if (Object* btn = btnLevel[static_cast<size_t>(levelIndex)].object())
        if (Image* im = btn->image()) im->picture.path = "levelPic/open/" + std::to_string(levelIndex + 1);
}

}  // namespace tk
