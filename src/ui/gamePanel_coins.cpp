// The game panel's purse: hints, skipping, coins, and what a rewarded video
// grants.
#include "core/gameController.h"
#include "core/levelCatalogue.h"
#include "platform/game_services.h"
#include "platform/scene/scene.h"
#include "platform/store.h"
#include "ui/UIController.h"
#include "ui/closeLevelPanel.h"
#include "ui/gamePanel.h"

namespace tk {

// Four independent tests, in this order: every dialog shown when the
// reward arrives gets its part.
void gamePanel::grantReward() {
    gameController* c = gc();
    if (!c) return;
    // Whatever the reward changes is one save.
    SettingsStore::Batch oneSave(engine().store());
    if (isShown(UnPromptObj)) {
        setShown(UnPromptObj, false);
        setShown(promptObj, true);
        setShown(btnPromptCost, false);
        setShown(btnPromptOver, true);
        PromptText(c->level);
    }
    if (isShown(AddCoinObj)) {
        c->addCoins(gameController::kVideoCoins);
        setShown(AddCoinObj, false);
    }
    if (isShown(unPassLevelObj)) {
        c->addCoins(gameController::kVideoCoins);
        if (c->coin >= gameController::kSkipPrice) {
            setShown(unPassLevelObj, false);
            setShown(PassLevelObj, true);
        }
    }
    UIController* ui = UIController::instance;
    closeLevelPanel* sel = ui ? ui->choselevel.get() : nullptr;
    if (sel && isShown(sel->samplePlay)) {
        setShown(sel->samplePlay, false);
        switchPanel(&UIController::choseLevelPanel, &UIController::GamePanel);
        c->play.trial();
    }
}

Ref<Image> gamePanel::pictureHint(int i) const {
    const LevelRow* row = levelCatalogue().row(i);
    if (!row || row->hintPicture.empty()) return Ref<Image>();
    return imgHint;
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

// ---- hints ----

void gamePanel::PromptClick() {
    click();
    gameController* c = gc();
    // A hint already revealed in this play opens again for free.
    bool revealed = isShown(btnPromptOver);
    if ((c && c->coin >= gameController::kHintPrice) || revealed) {
        setShown(promptObj, true);
        showHintOrOffer(revealed);
    } else {
        setShown(UnPromptObj, true);
    }
    setTimeScale(0);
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
    if (!c->spendCoins(gameController::kHintPrice)) {
        setShown(promptObj, false);
        setShown(UnPromptObj, true);
        return;
    }
    setShown(btnPromptCost, false);
    setShown(btnPromptOver, true);
    PromptText(c->level);
}

void gamePanel::PromptClose() {
    click();
    setTimeScale(1);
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
    setTimeScale(1);
}

void gamePanel::UnPromptClick() {
    click();
    showVideoOr("TIP", NoAdvObj);
}

// ---- skipping ----

void gamePanel::PassLevelClick() {
    click();
    setTimeScale(0);
    gameController* c = gc();
    if (!c) return;
    if (c->coin < gameController::kSkipPrice) {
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
    if (c && !c->play.skip()) {
        setShown(PassLevelObj, false);
        setShown(unPassLevelObj, true);
        return;
    }
    setShown(btnPromptOver, false);
    setShown(PassLevelObj, false);
    setShown(passWinObj, true);
    setTimeScale(1);
}

void gamePanel::PassLevelClose() {
    click();
    setShown(PassLevelObj, false);
    setTimeScale(1);
}

void gamePanel::UnPassLevelClose() {
    click();
    setShown(unPassLevelObj, false);
    setTimeScale(1);
}

void gamePanel::UnPassLevelAdv() {
    click();
    showVideoOr("SIPK", NoAdvObj);
}

// ---- coins ----

void gamePanel::AddCoinClick() {
    click();
    setShown(AddCoinObj, true);
    setTimeScale(0);
}

void gamePanel::AddCoinClose() {
    setTimeScale(1);
    setShown(AddCoinObj, false);
}

void gamePanel::AddCoinAdv() {
    showVideoOr("COINS", NoAdvObj);
    setTimeScale(1);
}

void gamePanel::NoAdvCloseClick() { setShown(NoAdvObj, false); }

}  // namespace tk
