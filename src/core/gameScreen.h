// What the controller asks of the screens over the game. core/ owns this
// interface and the game panel implements it, so the controller's win/fail
// loop, the level-loading step and the reward callback act on dialogs they
// do not know.
#pragma once
#include <string>

namespace tk {

class Object;

class GameScreen {
public:
    // The screen the controller acts on: the game panel, while it exists.
    static GameScreen* current;

    // The parent under which a level's copy is created (may be null).
    virtual Object* levelHolder() const = 0;
    // Level selection's button of a 0-based level index shows it open.
    virtual void showLevelOpen(int levelIndex) = 0;
    // The win text of a level index, then the win dialog.
    virtual void showWin(int level) = 0;
    // The fail text (left as it is when null), then the fail dialog.
    virtual void showFail(const std::string* text) = 0;
    // A play begins from level selection or as a trial: no hint revealed
    // yet, and the skip button there unless it is a trial.
    virtual void showPlayBegins(bool trial) = 0;
    // A rewarded video has granted its reward: the dialogs shown decide.
    virtual void grantReward() = 0;

protected:
    ~GameScreen() = default;
};

}  // namespace tk
