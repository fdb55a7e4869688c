#include "core/gameController.h"

#include "core/gameScreen.h"
#include "core/levelCatalogue.h"
#include "core/solvedLevels.h"
#include "platform/game_services.h"
#include "platform/log.h"
#include "platform/scene/scene.h"
#include "platform/store.h"

namespace tk {

const std::string memoryMessage::COIN = "coin";
const std::string memoryMessage::LEVEL = "level";
const std::string memoryMessage::ONEPLAY = "onePlay";

gameController* gameController::instance = nullptr;
GameMode gameController::currentMode = GameMode::menu;
GameScreen* GameScreen::current = nullptr;

namespace {

// A saved purse outside what the game can hold (a damaged or hand-edited
// store) is brought back into range rather than trusted.
int loadedCoins(int saved) {
    if (saved >= 0 && saved <= gameController::kMaxCoins) return saved;
    const int fixed = saved < 0 ? 0 : gameController::kMaxCoins;
    logLine("saved coins " + std::to_string(saved) + " out of range, using " + std::to_string(fixed));
    return fixed;
}

// Whether the store holds anything a player earned: coins, an open or a
// solved level. Only a store without any is a first run; the first-run
// mark alone decides nothing, as a lost or mangled mark must not cost a
// returning player the purse.
bool holdsProgress(const SettingsStore& store) {
    for (const auto& entry : store.entries()) {
        const std::string& key = entry.first;
        if (key == memoryMessage::COIN) return true;
        for (const std::string& prefix : {memoryMessage::LEVEL, solvedLevels::DONE}) {
            if (key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0 &&
                key.find_first_not_of("0123456789", prefix.size()) == std::string::npos)
                return true;
        }
    }
    return false;
}

}  // namespace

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
    GameServices& e = engine();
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
    e.setProbe("mode", [] { return Value::string(currentMode == GameMode::game ? "game" : "menu"); });
    e.setProbe("purse", [] { return Value::number(instance ? instance->coin : 0); });
    // The level being played, counted from 1; 0 outside the levels.
    e.setProbe("playing",
               [] { return Value::number(instance && currentMode == GameMode::game ? instance->level + 1 : 0); });
    // Read after every event by the monkey: "" while the purse is sound.
    e.setProbe("faultPurse", [&e] { return Value::string(purseFault(e.store())); });
    e.setProbe("faultStaleResult", [] { return Value::string(instance ? instance->staleResultFault() : ""); });

    SettingsStore& store = e.store();
    {
        // The seeding is one save: a kill cannot leave the mark without
        // the coins and the open level.
        SettingsStore::Batch oneSave(store);
        if (holdsProgress(store)) {
            // A returning player, whatever became of the mark.
            coin = loadedCoins(store.getInt(memoryMessage::COIN));
        } else {
            store.setInt(memoryMessage::LEVEL + "0", 1);
            store.setInt(memoryMessage::COIN, 20);
            if (instance) instance->coin = 20;
        }
        store.setString(memoryMessage::ONEPLAY, "false");
        solvedLevels::seedFromUnlocks(store, levelCount());
    }

    e.stats().start();
    e.stats().setLogging(false);
}

void gameController::addCoins(int n) {
    // Compared before adding: the sum itself could overflow.
    coin = n >= kMaxCoins - coin ? kMaxCoins : coin + n;
    saveCoin();
}

bool gameController::spendCoins(int n) {
    if (n > coin) return false;
    coin -= n;
    saveCoin();
    return true;
}

std::string gameController::purseFault(const SettingsStore& store) {
    if (!instance) return "";
    if (instance->coin < 0) return "the purse holds " + std::to_string(instance->coin);
    const int saved = store.getInt(memoryMessage::COIN);
    if (saved != instance->coin)
        return "the purse holds " + std::to_string(instance->coin) + " but the store " + std::to_string(saved);
    return "";
}

void gameController::saveCoin() { engine().store().setInt(memoryMessage::COIN, coin); }

void gameController::unlockNext() {
    // The unlock and the done mark are one save.
    SettingsStore::Batch oneSave(engine().store());
    engine().store().setInt(memoryMessage::LEVEL + std::to_string(level + 1), 1);
    solvedLevels::save(engine().store(), level);
    if (GameScreen* s = GameScreen::current) s->showLevelOpen(level + 1);
}

void gameController::foreseeLevels(const std::vector<int>& levelIndices) {
    GameServices& e = engine();
    std::vector<const TemplateDef*> defs;
    for (int i : levelIndices) {
        const LevelRow* row = levelCatalogue().row(i);
        if (!row || row->templatePath.empty()) continue;
        if (const TemplateDef* def = e.loadTemplate(row->templatePath)) defs.push_back(def);
    }
    e.foreseeCopies(defs, GameScreen::current ? GameScreen::current->levelHolder() : nullptr);
}

void gameController::loadLevel() {
    // A drag cut short by leaving the previous play would otherwise keep
    // every target of the new level waiting for a release.
    isCatch = false;
    Object* holder = GameScreen::current ? GameScreen::current->levelHolder() : nullptr;
    GameServices& e = engine();
    const LevelRow* row = levelCatalogue().row(level);
    if (!row || row->templatePath.empty()) logLine("level " + std::to_string(level + 1) + " has no template");
    const TemplateDef* def = row && !row->templatePath.empty() ? e.loadTemplate(row->templatePath) : nullptr;
    if (!def) {
        levelPre = Ref<Object>();
        return;
    }
    levelPre = Ref<Object>(e.instantiate(*def, holder));
    if (Object* root = levelPre.object()) e.motion().fadeIn(*root);
    // The other levels' pictures are worth preparing only while the player
    // chooses one: level selection hands them on again when shown.
    e.foreseeCopies({}, nullptr);
}

void gameController::raiseFail(const std::string& ownText) {
    isFail = true;
    ownFailText_ = ownText;
}

// No component of a new play has had a step before the loop's first look
// at that play (a level built during a frame steps from the next one, after
// the controller): a result up by then is an earlier play's.
void gameController::watchPlayStart() {
    const bool begun = currentMode == GameMode::game && (watchedMode_ != GameMode::game || !(levelPre == watchedRoot_));
    if (begun && (isWin || isFail) && staleResult_.empty())
        staleResult_ = "level " + std::to_string(level + 1) + " began with " + (isWin ? "isWin" : "isFail") +
                       " already raised by an earlier play";
    watchedMode_ = currentMode;
    watchedRoot_ = levelPre;
}

void gameController::onUpdate() {
    watchPlayStart();
    if (currentMode != GameMode::game) {
        isWin = false;
        isFail = false;
        ownFailText_.clear();
        return;
    }
    if (isWin) play.win();
    if (isFail) play.fail();
}

std::string gameController::Failed(int lvl) { return levelCatalogue().failText(lvl); }

int gameController::levelCount() { return levelCatalogue().count(); }

// Which reward a video brings is the screens' to say: the dialogs shown
// when it arrives.
void gameController::actionForRewardLoadSuccess(const std::string&, const std::string&) {
    if (GameScreen* s = GameScreen::current) s->grantReward();
}

}  // namespace tk
