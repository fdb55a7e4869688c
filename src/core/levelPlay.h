// One play of a level, from its start to its result: the only place that
// begins and ends a play, sets the game mode, loads the level's template
// for it and turns a raised result into its dialog. The game panel's and
// level selection's handlers call it and keep only their own dialogs and
// buttons.
#pragma once
#include <string>

namespace tk {

class gameController;

class LevelPlay {
public:
    explicit LevelPlay(gameController& controller) : c_(controller) {}

    // From level selection: the chosen level, its template loaded when the
    // level holder is empty.
    void start();
    // The chosen locked level, for one play won by a video.
    void trial();
    // The same level again from its template (pause, win and fail dialogs).
    void restart();
    // The level after this one; false when there is none to play (after a
    // trial or the last level): the play is over and stays so.
    bool next();
    // Pays the skip price and unlocks the next level in one save; false,
    // with nothing taken, when the purse is short.
    bool skip();
    // Back to level selection: no result pending, no trial.
    void leave();

    // The loop's turn of a raised result.
    void win();
    void fail();

private:
    void begin();
    void over();
    void loadIfHolderEmpty();

    gameController& c_;
};

}  // namespace tk
