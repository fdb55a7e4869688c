#include "ui/gamePanel.h"

#include "core/gameController.h"
#include "core/levelCatalogue.h"
#include "ui/UIController.h"
#include "ui/closeLevelPanel.h"

namespace tk {

namespace {

gameController* gc() { return gameController::instance; }

void setTimeScale(Component& c, float s) { c.engine().time().timeScale = s; }

}  // namespace

void gamePanel::describe(Fields<gamePanel>& f) {
    f.pub("btnPassLevel", &gamePanel::btnPassLevel)
        .pub("btnPause", &gamePanel::btnPause)
        .pub("btnPrompt", &gamePanel::btnPrompt)
        .pub("txtCoin", &gamePanel::txtCoin)
        .pub("btnAddCoin", &gamePanel::btnAddCoin)
        .pub("txtLevel", &gamePanel::txtLevel)
        .pub("promptObj", &gamePanel::promptObj)
        .pub("UnPromptObj", &gamePanel::UnPromptObj)
        .pub("PassLevelObj", &gamePanel::PassLevelObj)
        .pub("unPassLevelObj", &gamePanel::unPassLevelObj)
        .pub("PauseObj", &gamePanel::PauseObj)
        .pub("winObj", &gamePanel::winObj)
        .pub("failObj", &gamePanel::failObj)
        .pub("passWinObj", &gamePanel::passWinObj)
        .pub("AddCoinObj", &gamePanel::AddCoinObj)
        .pub("NoAdvObj", &gamePanel::NoAdvObj)
        .pub("btnNoAdvClose", &gamePanel::btnNoAdvClose)
        .pub("btnPromptClose", &gamePanel::btnPromptClose)
        .pub("btnPromptCost", &gamePanel::btnPromptCost)
        .pub("btnPromptOver", &gamePanel::btnPromptOver)
        .pub("txtPrompt", &gamePanel::txtPrompt)
        .pub("btnUnPromptClose", &gamePanel::btnUnPromptClose)
        .pub("btnUnPromptAdv", &gamePanel::btnUnPromptAdv)
        .pub("btnPassLevelClose", &gamePanel::btnPassLevelClose)
        .pub("btnPassLevelCost", &gamePanel::btnPassLevelCost)
        .pub("btnUnPassClose", &gamePanel::btnUnPassClose)
        .pub("btnUnPassAdv", &gamePanel::btnUnPassAdv)
        .pub("btnPauseChoseLevel", &gamePanel::btnPauseChoseLevel)
        .pub("btnPauseRestart", &gamePanel::btnPauseRestart)
        .pub("btnPauseClose", &gamePanel::btnPauseClose)
        .pub("btnWinRestart", &gamePanel::btnWinRestart)
        .pub("btnWinNextLevel", &gamePanel::btnWinNextLevel)
        .pub("txtWin", &gamePanel::txtWin)
        .pub("txtFailed", &gamePanel::txtFailed)
        .pub("btnFailRestart", &gamePanel::btnFailRestart)
        .pub("btnPassWR", &gamePanel::btnPassWR)
        .pub("btnPassWN", &gamePanel::btnPassWN)
        .pub("btnAddCoinClose", &gamePanel::btnAddCoinClose)
        .pub("btnAddCoinAdv", &gamePanel::btnAddCoinAdv)
        .pub("imgLevel7", &gamePanel::imgLevel7)
        .pub("imgLevel13", &gamePanel::imgLevel13)
        .pub("imgLevel18", &gamePanel::imgLevel18)
        .pub("imgLevel20", &gamePanel::imgLevel20);
}

gamePanel::~gamePanel() {
    if (GameScreen::current == this) GameScreen::current = nullptr;
}

void gamePanel::onCreate() {
    if (!GameScreen::current) GameScreen::current = this;
    wire(btnPause, &gamePanel::PauseClick);
    wire(btnAddCoin, &gamePanel::AddCoinClick);
    wire(btnPrompt, &gamePanel::PromptClick);
    wire(btnPromptClose, &gamePanel::PromptClose);
    wire(btnPromptOver, &gamePanel::PromptClose);
    wire(btnPromptCost, &gamePanel::PromptCost);
    wire(btnUnPromptClose, &gamePanel::UnPromptClose);
    wire(btnUnPromptAdv, &gamePanel::UnPromptClick);
    wire(btnPassLevelClose, &gamePanel::PassLevelClose);
    wire(btnPassLevel, &gamePanel::PassLevelClick);
    wire(btnPassLevelCost, &gamePanel::PassLevelCost);
    wire(btnUnPassAdv, &gamePanel::UnPassLevelAdv);
    wire(btnUnPassClose, &gamePanel::UnPassLevelClose);
    wire(btnPauseChoseLevel, &gamePanel::ChoseLevelClick);
    wire(btnPauseRestart, &gamePanel::RestartClick);
    wire(btnPauseClose, &gamePanel::PauseCloseClick);
    wire(btnWinNextLevel, &gamePanel::winNextLevel);
    wire(btnWinRestart, &gamePanel::winRestart);
    wire(btnFailRestart, &gamePanel::FailRestart);
    wire(btnPassWR, &gamePanel::winRestart);
    wire(btnPassWN, &gamePanel::winNextLevel);
    wire(btnAddCoinAdv, &gamePanel::AddCoinAdv);
    wire(btnAddCoinClose, &gamePanel::AddCoinClose);
    wire(btnNoAdvClose, &gamePanel::NoAdvCloseClick);
}

void gamePanel::onUpdate() {
    UIController* ui = UIController::instance;
    if (!ui || !isShown(ui->GamePanel)) return;
    Back();
    if (gameController* c = gc()) {
        if (txtCoin) txtCoin->text = std::to_string(c->coin);
        if (txtLevel) txtLevel->text = std::to_string(c->level + 1);
    }
    if (!isShown(btnPromptOver)) setShown(btnPromptCost, true);
}

void gamePanel::Back() {
    BasePanel::Back();
    if (!takeBackPress()) return;
    setTimeScale(*this, 0);
    if (!isShown(PauseObj)) setShown(PauseObj, true);
}

void gamePanel::WinText(int i) {
    const LevelRow* row = levelCatalogue().row(i);
    if (row && txtWin) txtWin->text = row->win;
}

Object* gamePanel::levelHolder() const {
    UIController* ui = UIController::instance;
    return ui ? ui->level.object() : nullptr;
}

void gamePanel::showLevelOpen(int levelIndex) {
    UIController* ui = UIController::instance;
    if (closeLevelPanel* sel = ui ? ui->choselevel.get() : nullptr) sel->showOpen(levelIndex);
}

void gamePanel::showWin(int level) {
    WinText(level);
    setShown(winObj, true);
}

void gamePanel::showFail(const std::string* text) {
    if (text && txtFailed) txtFailed->text = *text;
    setShown(failObj, true);
}

// Four independent tests, in this order: every dialog shown when the
// reward arrives gets its part.
void gamePanel::grantReward() {
    gameController* c = gc();
    if (!c) return;
    if (isShown(UnPromptObj)) {
        setShown(UnPromptObj, false);
        setShown(promptObj, true);
        setShown(btnPromptCost, false);
        setShown(btnPromptOver, true);
        PromptText(c->level);
    }
    if (isShown(AddCoinObj)) {
        c->addCoins(kVideoCoins);
        setShown(AddCoinObj, false);
        // Saved at once: a quit right after the video must not lose it.
        c->saveCoin();
    }
    if (isShown(unPassLevelObj)) {
        c->addCoins(kVideoCoins);
        c->saveCoin();
        if (c->coin >= kSkipPrice) {
            setShown(unPassLevelObj, false);
            setShown(PassLevelObj, true);
        }
    }
    UIController* ui = UIController::instance;
    closeLevelPanel* sel = ui ? ui->choselevel.get() : nullptr;
    if (sel && isShown(sel->samplePlay)) {
        setShown(btnPassLevel, false);
        c->isTest = true;
        setShown(sel->samplePlay, false);
        switchPanel(&UIController::choseLevelPanel, &UIController::GamePanel);
        if (Object* holder = levelHolder(); holder && holder->childCount() == 0) c->loadLevel();
        gameController::currentMode = GameMode::game;
    }
}

Ref<Image> gamePanel::pictureHint(int i) const {
    // The panel's four picture-hint images, by the level number they carry
    // in their names; the catalogue says which picture each one shows.
    const struct { int level; Ref<Image> gamePanel::*image; } hints[] = {
        {7, &gamePanel::imgLevel7}, {13, &gamePanel::imgLevel13},
        {18, &gamePanel::imgLevel18}, {20, &gamePanel::imgLevel20}};
    const LevelRow* row = levelCatalogue().row(i);
    if (!row || row->hintPicture.empty()) return Ref<Image>();
    for (auto& h : hints)
        if (h.level == i + 1) return this->*h.image;
    return Ref<Image>();
}

void gamePanel::PromptText(int i) {
    const LevelRow* row = levelCatalogue().row(i);
    if (!row) return;
    if (row->hintPicture.empty()) {
        if (txtPrompt) txtPrompt->text = row->hint;
        return;
    }
    Ref<Image> pic = pictureHint(i);
    if (pic) pic->picture.path = row->hintPicture;
    setShown(pic, true);
    setShown(txtPrompt, false);
}

void gamePanel::clearHintMark() {
    setShown(btnPromptOver, false);
    setShown(btnPromptCost, true);
}

// A play that ends takes its dialogs with it: none of them may stand over
// the next play (a fail dialog over a running level, a hint dialog whose
// pay button comes back).
void gamePanel::endPlay() {
    if (gameController* c = gc())
        if (Object* root = c->levelPre.object()) engine().scene().destroy(root);
    for (const Ref<Object>& d : {PauseObj, winObj, failObj, passWinObj, promptObj, UnPromptObj, PassLevelObj,
                                 unPassLevelObj, AddCoinObj, NoAdvObj})
        setShown(d, false);
    hidePictureHints();
}

void gamePanel::hidePictureHints() {
    for (const Ref<Image>& pic : {imgLevel7, imgLevel13, imgLevel18, imgLevel20}) setShown(pic, false);
    setShown(txtPrompt, true);
}

// ---- pause dialog ----

void gamePanel::PauseClick() {
    click();
    setTimeScale(*this, 0);
    setShown(PauseObj, true);
}

void gamePanel::PauseCloseClick() {
    click();
    setTimeScale(*this, 1);
    setShown(PauseObj, false);
}

void gamePanel::RestartClick() {
    click();
    gameController* c = gc();
    if (c) {
        c->isFail = false;
        c->isWin = false;
    }
    gameController::currentMode = GameMode::game;
    setTimeScale(*this, 1);
    endPlay();
    clearHintMark();
    if (c) c->loadLevel();
}

void gamePanel::ChoseLevelClick() {
    click();
    gameController* c = gc();
    if (c) {
        c->isFail = false;
        c->isWin = false;
    }
    gameController::currentMode = GameMode::menu;
    setTimeScale(*this, 1);
    switchPanel(&UIController::GamePanel, &UIController::choseLevelPanel);
    endPlay();
    if (c) c->isTest = false;
}

// ---- result dialogs ----

void gamePanel::winRestart() {
    click();
    gameController* c = gc();
    if (c) c->isWin = false;
    setTimeScale(*this, 1);
    endPlay();
    clearHintMark();
    gameController::currentMode = GameMode::game;
    if (c) c->loadLevel();
}

void gamePanel::winNextLevel() {
    click();
    gameController* c = gc();
    setTimeScale(*this, 1);
    endPlay();
    clearHintMark();
    if (!c) return;
    c->isWin = false;
    // There is no level after the last one: like the end of a trial, the
    // player goes back to level selection instead of an empty screen.
    if (c->isTest || c->level + 1 >= gameController::levelCount()) {
        gameController::currentMode = GameMode::menu;
        switchPanel(&UIController::GamePanel, &UIController::choseLevelPanel);
    } else {
        gameController::currentMode = GameMode::game;
        c->level += 1;
        c->loadLevel();
    }
    c->isTest = false;
}

void gamePanel::FailRestart() {
    click();
    gameController* c = gc();
    if (c) c->isFail = false;
    gameController::currentMode = GameMode::game;
    setTimeScale(*this, 1);
    endPlay();
    clearHintMark();
    if (c) c->loadLevel();
}

// ---- hints ----

void gamePanel::PromptClick() {
    click();
    gameController* c = gc();
    // A hint already revealed in this play opens again for free.
    bool revealed = isShown(btnPromptOver);
    if ((c && c->coin >= kHintPrice) || revealed) {
        setShown(promptObj, true);
        showHintOrOffer(revealed);
    } else {
        setShown(UnPromptObj, true);
    }
    setTimeScale(*this, 0);
}

// The label keeps whatever it showed last, which may be a hint paid for in
// an earlier play: until this play's hint is revealed it offers the hint
// instead, and once revealed the hint (a picture hint too) shows again.
void gamePanel::showHintOrOffer(bool revealed) {
    gameController* c = gc();
    if (revealed && c) PromptText(c->level);
    else if (txtPrompt) txtPrompt->text = kHintOffer;
}

// The purse is tested again here, not only when the dialog opened: it may
// have shrunk since. Short of the price, the hint-advert dialog takes the
// hint dialog's place, as the hint button would have opened it. Time stays
// stopped while the dialog is open; its close button starts it again.
void gamePanel::PromptCost() {
    click();
    gameController* c = gc();
    if (!c) return;
    if (!c->spendCoins(kHintPrice)) {
        setShown(promptObj, false);
        setShown(UnPromptObj, true);
        return;
    }
    setShown(btnPromptCost, false);
    setShown(btnPromptOver, true);
    c->saveCoin();
    PromptText(c->level);
}

void gamePanel::PromptClose() {
    click();
    setTimeScale(*this, 1);
    if (gameController* c = gc()) {
        if (Ref<Image> pic = pictureHint(c->level); pic.object()) {
            setShown(pic, false);
            setShown(txtPrompt, true);
        }
    }
    setShown(promptObj, false);
}

void gamePanel::UnPromptClose() {
    click();
    setShown(UnPromptObj, false);
    setTimeScale(*this, 1);
}

void gamePanel::UnPromptClick() {
    click();
    showVideoOr("TIP", NoAdvObj);
}

// ---- skipping ----

void gamePanel::PassLevelClick() {
    click();
    setTimeScale(*this, 0);
    gameController* c = gc();
    if (!c) return;
    if (c->coin < kSkipPrice) {
        setShown(unPassLevelObj, true);
    } else {
        setShown(PassLevelObj, true);
        c->saveCoin();
    }
}

// As with the hint, the price is tested again when it is paid: short of
// it, the skip-advert dialog takes the skip dialog's place.
void gamePanel::PassLevelCost() {
    click();
    gameController* c = gc();
    if (c && !c->spendCoins(kSkipPrice)) {
        setShown(PassLevelObj, false);
        setShown(unPassLevelObj, true);
        return;
    }
    if (c) c->saveCoin();
    setShown(btnPromptOver, false);
    setShown(PassLevelObj, false);
    if (c) c->unlockNext();
    gameController::currentMode = GameMode::menu;
    setShown(passWinObj, true);
    setTimeScale(*this, 1);
}

void gamePanel::PassLevelClose() {
    click();
    setShown(PassLevelObj, false);
    setTimeScale(*this, 1);
}

void gamePanel::UnPassLevelClose() {
    click();
    setShown(unPassLevelObj, false);
    setTimeScale(*this, 1);
}

void gamePanel::UnPassLevelAdv() {
    click();
    showVideoOr("SIPK", NoAdvObj);
}

// ---- coins ----

void gamePanel::AddCoinClick() {
    click();
    setShown(AddCoinObj, true);
    setTimeScale(*this, 0);
}

void gamePanel::AddCoinClose() {
    setTimeScale(*this, 1);
    setShown(AddCoinObj, false);
}

void gamePanel::AddCoinAdv() {
    showVideoOr("COINS", NoAdvObj);
    setTimeScale(*this, 1);
}

void gamePanel::NoAdvCloseClick() { setShown(NoAdvObj, false); }

}  // namespace tk
