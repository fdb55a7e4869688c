#include "core/gameController.h"

#include "core/BasePanel.h"
#include "core/UIController.h"
#include "core/levelCatalogue.h"
#include "platform/engine.h"
#include "ui/closeLevelPanel.h"
#include "ui/gamePanel.h"

namespace tk {

const std::string memoryMessage::COIN = "coin";
const std::string memoryMessage::LEVEL = "level";
const std::string memoryMessage::ONEPLAY = "onePlay";

gameController* gameController::instance = nullptr;
GameMode gameController::currentMode = GameMode::menu;

void gameController::describe(Fields<gameController>& f) {
    f.priv("coin", &gameController::coin)
        .priv("level", &gameController::level)
        .priv("isWin", &gameController::isWin)
        .priv("isFail", &gameController::isFail)
        .priv("isCatch", &gameController::isCatch)
        .priv("levelPre", &gameController::levelPre)
        .pub("audFail", &gameController::audFail)
        .pub("audClick", &gameController::audClick)
        .pub("audWin", &gameController::audWin)
        .pub("audBg", &gameController::audBg)
        .priv("isTest", &gameController::isTest);
}

gameController::~gameController() {
    if (instance == this) instance = nullptr;
}

void gameController::onCreate() {
    Engine& e = engine();
    isTest = false;
    e.keepAwake(true);
    currentMode = GameMode::menu;
    if (audBg) audBg->play();

    if (!instance) {
        instance = this;
        loadLevelCatalogue(e.resources());
        e.adverts().setup(2, TRICKS_APP_ID);
        // The callback goes through instance: the service may outlive us.
        e.adverts().setRewardCallback([](const std::string& placeId, const std::string& msg) {
            if (instance) instance->actionForRewardLoadSuccess(placeId, msg);
        });
    } else {
        e.scene().destroy(&object());
    }
    e.setProbe("mode", [] {
        return Value::string(currentMode == GameMode::game ? "game" : "menu");
    });

    SettingsStore& store = e.store();
    if (store.getString(memoryMessage::ONEPLAY) != "false") {
        store.setString(memoryMessage::ONEPLAY, "false");
        store.setInt(memoryMessage::LEVEL + "0", 1);
        store.setInt(memoryMessage::COIN, 20);
        if (instance) instance->coin = 20;
    } else {
        coin = store.getInt(memoryMessage::COIN);
    }

    e.stats().start();
    e.stats().setLogging(false);
}

void gameController::saveCoin() { engine().store().setInt(memoryMessage::COIN, coin); }

void gameController::unlockNext() {
    engine().store().setInt(memoryMessage::LEVEL + std::to_string(level + 1), 1);
    UIController* ui = UIController::instance;
    closeLevelPanel* sel = ui ? ui->choselevel.get() : nullptr;
    if (!sel || level + 1 < 0 || level + 1 >= static_cast<int>(sel->btnLevel.size())) return;
    if (Object* btn = sel->btnLevel[static_cast<size_t>(level + 1)].object())
        if (Image* im = btn->image()) im->picture.path = "levelPic/open/" + std::to_string(level + 2);
}

void gameController::loadLevel() {
    // A drag cut short by leaving the previous play would otherwise keep
    // every target of the new level waiting for a release.
    isCatch = false;
    UIController* ui = UIController::instance;
    Object* holder = ui ? ui->level.object() : nullptr;
    Engine& e = engine();
    const TemplateDef* def = e.loadTemplate("Level/Level" + std::to_string(level + 1));
    if (!def) {
        levelPre = Ref<Object>();
        return;
    }
    levelPre = Ref<Object>(e.instantiate(*def, holder));
}

void gameController::onUpdate() {
    if (currentMode != GameMode::game) {
        isWin = false;
        isFail = false;
        return;
    }
    UIController* ui = UIController::instance;
    gamePanel* gm = ui ? ui->gm.get() : nullptr;
    if (isWin) {
        if (!isTest) unlockNext();
        if (gm) {
            gm->WinText(level);
            setShown(gm->winObj, true);
        }
        isWin = false;
        Object* root = levelPre.object();
        if (root && root->sound()) root->sound()->play();
        else if (audWin) audWin->play();
        currentMode = GameMode::menu;
    }
    if (isFail) {
        isFail = false;
        if (audFail) audFail->play();
        if (gm) {
            // A level that writes its own fail text (level 25) keeps it.
            const LevelRow* row = levelCatalogue().row(level);
            if (!(row && row->failSetByLevel) && gm->txtFailed) gm->txtFailed->text = Failed(level);
            setShown(gm->failObj, true);
        }
        currentMode = GameMode::menu;
    }
}

std::string gameController::Failed(int lvl) { return levelCatalogue().failText(lvl); }

int gameController::levelCount() { return levelCatalogue().count(); }

void gameController::actionForRewardLoadSuccess(const std::string&, const std::string&) {
    UIController* ui = UIController::instance;
    if (!ui) return;
    gamePanel* gm = ui->gm.get();
    if (gm && isShown(gm->UnPromptObj)) {
        setShown(gm->UnPromptObj, false);
        setShown(gm->promptObj, true);
        setShown(gm->btnPromptCost, false);
        setShown(gm->btnPromptOver, true);
        gm->PromptText(level);
    }
    if (gm && isShown(gm->AddCoinObj)) {
        coin += 10;
        setShown(gm->AddCoinObj, false);
        // Saved at once: a quit right after the video must not lose it.
        saveCoin();
    }
    if (gm && isShown(gm->unPassLevelObj)) {
        coin += 10;
        saveCoin();
        if (coin > 14) {
            setShown(gm->unPassLevelObj, false);
            setShown(gm->PassLevelObj, true);
        }
    }
    closeLevelPanel* sel = ui->choselevel.get();
    if (sel && isShown(sel->samplePlay)) {
        if (gm) setShown(gm->btnPassLevel, false);
        isTest = true;
        setShown(sel->samplePlay, false);
        setShown(ui->choseLevelPanel, false);
        setShown(ui->GamePanel, true);
        if (Object* holder = ui->level.object(); holder && holder->childCount() == 0) loadLevel();
        currentMode = GameMode::game;
    }
}

}  // namespace tk
