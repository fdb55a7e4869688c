#include "core/levelPlay.h"

#include "core/gameController.h"
#include "core/gameScreen.h"
#include "core/levelCatalogue.h"
#include "platform/game_services.h"
#include "platform/scene/scene.h"
#include "platform/store.h"

namespace tk {

// A play begins with no result of an earlier play pending: the loop steps
// before the level in a frame, so a result that a play raised under its
// result or skip-win dialog is still up when the next play starts from it.
void LevelPlay::begin() {
    c_.isWin = false;
    c_.isFail = false;
    c_.ownFailText_.clear();
    gameController::currentMode = GameMode::game;
}

void LevelPlay::over() { gameController::currentMode = GameMode::menu; }

void LevelPlay::loadIfHolderEmpty() {
    Object* holder = GameScreen::current ? GameScreen::current->levelHolder() : nullptr;
    if (holder && holder->childCount() == 0) c_.loadLevel();
}

void LevelPlay::start() {
    if (GameScreen* screen = GameScreen::current) screen->showPlayBegins(false);
    loadIfHolderEmpty();
    begin();
}

void LevelPlay::trial() {
    c_.isTest = true;
    if (GameScreen* screen = GameScreen::current) screen->showPlayBegins(true);
    loadIfHolderEmpty();
    begin();
}

void LevelPlay::restart() {
    begin();
    c_.loadLevel();
}

bool LevelPlay::next() {
    c_.isWin = false;
    const bool another = !c_.isTest && c_.level + 1 < gameController::levelCount();
    c_.isTest = false;
    if (!another) {
        over();
        return false;
    }
    begin();
    c_.level += 1;
    c_.loadLevel();
    return true;
}

bool LevelPlay::skip() {
    // The price and the unlock it buys are one save.
    SettingsStore::Batch oneSave(c_.engine().store());
    if (!c_.spendCoins(gameController::kSkipPrice)) return false;
    c_.unlockNext();
    over();
    return true;
}

void LevelPlay::leave() {
    c_.isFail = false;
    c_.isWin = false;
    c_.isTest = false;
    over();
}

void LevelPlay::win() {
    if (!c_.isTest) c_.unlockNext();
    if (GameScreen* screen = GameScreen::current) screen->showWin(c_.level);
    c_.isWin = false;
    Object* root = c_.levelPre.object();
    if (root && root->sound()) root->sound()->play();
    else if (c_.audWin) c_.audWin->play();
    over();
}

void LevelPlay::fail() {
    c_.isFail = false;
    if (c_.audFail) c_.audFail->play();
    if (GameScreen* screen = GameScreen::current) {
        // A level that says why it was lost (level 25) has its own text;
        // a row that leaves the text to its level keeps the label otherwise.
        const LevelRow* row = levelCatalogue().row(c_.level);
        const std::string text = c_.ownFailText_.empty() ? gameController::Failed(c_.level) : c_.ownFailText_;
        const bool keep = c_.ownFailText_.empty() && row && row->failSetByLevel;
        screen->showFail(keep ? nullptr : &text);
    }
    c_.ownFailText_.clear();
    over();
}

}  // namespace tk
