// The game controller: the state of the running game (purse, current level,
// the result flags a level raises, the trial flag), start-up, and the
// per-frame turn of a raised flag into the win or fail dialog.
#pragma once
#include <string>
#include <vector>

#include "core/levelPlay.h"
#include "platform/scene/object.h"

namespace tk {

class SettingsStore;

enum class GameMode { menu = 0, game = 1 };

// Key names of the saved progress; all store access takes them from here.
struct memoryMessage {
    static const std::string COIN;     // "coin"
    static const std::string LEVEL;    // "level" + 0-based index
    static const std::string ONEPLAY;  // "onePlay"
};

class gameController : public Component {
public:
    static constexpr const char* kName = "gameController";
    static void describe(Fields<gameController>& f);

    static gameController* instance;
    static GameMode currentMode;

    int coin = 0;
    int level = 0;
    bool isWin = false;
    bool isFail = false;
    bool isCatch = false;
    Ref<Object> levelPre;
    Ref<Sound> audFail;
    Ref<Sound> audClick;
    Ref<Sound> audWin;
    Ref<Sound> audBg;
    bool isTest = false;

    ~gameController() override;
    void onCreate() override;
    void onUpdate() override;

    // The fail text of a 0-based level index, from the level catalogue.
    static std::string Failed(int level);
    // The number of levels of the game: the rows of the level catalogue.
    static int levelCount();
    void actionForRewardLoadSuccess(const std::string& placeId, const std::string& msg);

    // What coins buy and what a video brings.
    static constexpr int kHintPrice = 10;
    static constexpr int kSkipPrice = 15;
    static constexpr int kVideoCoins = 10;

    // The purse changes only through these, and each change is saved at
    // once (inside a store batch, with the rest of its action). The purse
    // never holds more than kMaxCoins: a gain past it stops there.
    static constexpr int kMaxCoins = 999999999;
    void addCoins(int n);
    // Takes n coins when the purse holds them; otherwise takes nothing and
    // says so.
    bool spendCoins(int n);
    // Saves the purse as it is (the skip dialog does on opening).
    void saveCoin();
    // What is wrong with the purse: below 0, or not what the store holds;
    // "" when sound.
    static std::string purseFault(const SettingsStore& store);

    void playClick() {
        if (audClick) audClick->play();
    }
    // The level-loading step: a copy of the template the level's catalogue
    // row names under the registry's level holder becomes levelPre. Without
    // a template nothing is created and levelPre stays empty.
    void loadLevel();
    // The levels the player may well choose next, the likeliest first, have
    // their pictures prepared while nothing else happens.
    void foreseeLevels(const std::vector<int>& levelIndices);
    // The play of the current level: every road into a level and out of it.
    LevelPlay play{*this};
    // A level's loss with its own text (level 25), shown in place of the
    // catalogue's when the loop turns the loss into the fail dialog.
    void raiseFail(const std::string& ownText);
    // Counts a finished level for the progress: unlock of the next level,
    // saved, and its open picture on the level-selection button.
    void unlockNext();
    // What is wrong with how the latest play began: a result already raised
    // at the loop's first look at it; "" when sound.
    const std::string& staleResultFault() const { return staleResult_; }

private:
    friend class LevelPlay;
    void watchPlayStart();

    std::string ownFailText_;

    // The play the loop last looked at, to see a new one begin.
    Ref<Object> watchedRoot_;
    GameMode watchedMode_ = GameMode::menu;
    std::string staleResult_;
};

}  // namespace tk
