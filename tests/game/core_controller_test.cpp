// The controller: start-up and the saved progress, the win/fail loop, and
// the back key of every panel.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "platform/store.h"
#include "support/temp_folder.h"

using namespace tk;
using namespace tk::testing;

namespace {

// Two Game objects given the same file play the part of two runs on one device: the second starts
// from what the first saved. The other options keep their defaults, so the compact test scene and
// the stub levels are used.
Game::Options withStore(const std::string& file) {
    Game::Options o;
    o.storeFile = file;
    return o;
}

// Binary mode keeps the bytes as they are on disk, so two versions of a store file can be compared
// exactly. A file that can't be opened gives an empty string instead of an error.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(StartUp, FirstRunSeedsAndSecondRunLoads) {
    TempFolder dir("tk_startup");
    const std::string file = dir.file("store.json");
    {
        // The block ends the first run: its Game must be destroyed before the second one opens the
        // file, because the controller and the panel registry are reached through static instance
        // pointers.
        Game g(withStore(file));
        ASSERT_TRUE(g.loaded);
        EXPECT_EQ(g.gc().coin, 20);
        EXPECT_EQ(g.store().getInt("level0"), 1);
        EXPECT_EQ(g.store().getString("onePlay"), "false");
        EXPECT_EQ(g.store().getInt("coin"), 20);
        EXPECT_TRUE(g.e().keptAwake());
        EXPECT_TRUE(g.e().stats().started());
        EXPECT_FALSE(g.e().stats().logging());
        EXPECT_FALSE(g.gc().isTest);
        EXPECT_FALSE(g.gameMode());
        // Game::starts gives -1 for an unwired sound, so 1 shows both that audBg is wired and that
        // the music was started exactly once.
        EXPECT_EQ(Game::starts(g.gc().audBg), 1);
        EXPECT_EQ(g.e().probes().at("mode")().s, "menu");
        // 7 differs from the seeded 20, so a second run that seeded again would show up in the
        // purse check below.
        g.store().setInt("coin", 7);
        // currentMode is static and outlives the Game object. The gameMode() check on the second
        // run passes only if start-up sets the mode back.
        gameController::currentMode = GameMode::game;  // left over from a run
    }
    EXPECT_EQ(gameController::instance, nullptr);
    EXPECT_EQ(UIController::instance, nullptr);
    Game g(withStore(file));
    EXPECT_EQ(g.gc().coin, 7);
    EXPECT_EQ(g.store().getInt("coin"), 7);
    EXPECT_FALSE(g.gameMode());
    // The three entries are coin, level0 and onePlay, the same keys checked in the first run.
    EXPECT_EQ(g.store().entries().size(), 3u);  // nothing seeded twice, nothing else written
}

// Only a store without any progress is a first run: a returning player
// whose first-run mark is lost or mangled keeps the purse and the levels,
// and gets the mark back.
TEST(StartUp, AReturningPlayerIsNeverTakenForANewOne) {
    // The strings and ints are what the store holds before the controller starts; firstRun is the
    // verdict start-up must reach from them.
    struct Case {
        const char* what;
        std::map<std::string, std::string> strings;
        std::map<std::string, int> ints;
        bool firstRun;
    };
    // What counts as progress is that a key exists, not its value: a stored coin of 0 still makes
    // a returning player, who keeps 0 and does not get 20. A level key needs a number after its
    // prefix, so "level" and "levelx" prove nothing, and neither do the mark or the sound switches
    // by themselves.
    const Case cases[] = {
        {"the mark", {{"onePlay", "false"}}, {{"coin", 500}, {"level5", 1}}, false},
        {"no mark", {}, {{"coin", 500}, {"level5", 1}}, false},
        {"the mark capitalised", {{"onePlay", "False"}}, {{"coin", 500}}, false},
        {"an empty mark", {{"onePlay", ""}}, {{"coin", 0}}, false},
        {"the mark as a number", {}, {{"onePlay", 0}, {"coin", 500}}, false},
        {"open levels, no coins", {}, {{"level0", 1}, {"level3", 1}}, false},
        {"a solved level only", {}, {{"done2", 1}}, false},
        {"an empty store", {}, {}, true},
        {"only the mark", {{"onePlay", "false"}}, {}, true},
        {"only the sound switches", {}, {{"music", 0}, {"sound", 1}}, true},
        {"keys that only look like levels", {}, {{"levelx", 1}, {"level", 1}, {"coins", 9}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game::Options o;
        o.presetStrings = c.strings;
        o.presetInts = c.ints;
        Game g(o);
        // A returning player without a coin key is expected to have 0 coins, as in "open levels,
        // no coins". For a first run this value is ignored and the seed of 20 counts.
        const int coins = c.ints.count("coin") ? c.ints.at("coin") : 0;
        EXPECT_EQ(g.gc().coin, c.firstRun ? 20 : coins);
        EXPECT_EQ(g.store().getInt("coin"), c.firstRun ? 20 : coins);
        // The condition groups as (firstRun or level0 preset) ? 1 : 0. In the case "the mark" only
        // level5 was stored, so level0 must still read 0: start-up does not open the first level
        // for a returning player.
        EXPECT_EQ(g.store().getInt("level0"), c.firstRun || c.ints.count("level0") ? 1 : 0);
        EXPECT_EQ(g.store().getInt("level5"), c.ints.count("level5") ? 1 : 0);
        // Holds for each case, including the ones where the mark was missing, empty, capitalised
        // or stored as a number.
        EXPECT_EQ(g.store().getString("onePlay"), "false");
    }
}

// Each action that changes several keys saves them in one write: the
// backup beside the file then holds the version from before the action,
// never one half done (the first start leaves no backup at all).
TEST(SavedProgress, EachActionIsOneSave) {
    // before brings the game to the point of the action and may save on its own; act is the single
    // action under test. Both are null for the first start, where constructing the Game is the
    // action. after lists the keys the file must hold at the end.
    struct Case {
        const char* what;
        std::function<void(Game&)> before, act;
        std::vector<std::pair<std::string, int>> after;
    };
    // A win at index 4 opens level5 and marks done4. The skip does the same and also takes its
    // price from the purse: 16 - 15 leaves 1, so three keys change together.
    const Case cases[] = {
        {"the first start", nullptr, nullptr, {{"coin", 20}, {"level0", 1}}},
        {"a win",
         [](Game& g) { g.playLevel(4); },
         [](Game& g) {
             // The flag alone saves nothing; the next frame's pass through the controller turns it
             // into the unlock and the solved mark.
             g.gc().isWin = true;
             g.frame();
         },
         {{"level5", 1}, {"done4", 1}}},
        {"a skip",
         [](Game& g) {
             g.playLevel(4);
             // Assigning coin directly bypasses the store. The purse has to reach the file before
             // the action starts, or the backup would be compared with a version that still holds
             // the old amount.
             g.gc().coin = 16;
             g.gm().btnPassLevel->click();  // saves the 16
         },
         [](Game& g) { g.gm().btnPassLevelCost->click(); },
         {{"coin", 1}, {"level5", 1}, {"done4", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir("tk_one_save");
        const std::string file = dir.file("store.json");
        std::string previous;  // empty for the first start, whose action is the start
        Game g(withStore(file));
        if (c.act) {
            c.before(g);
            // Read after before has done its own saving, so this is the version that stood
            // immediately ahead of the action.
            previous = readText(file);
            c.act(g);
        }
        const bool hadFile = !previous.empty();
        // A second store opened on the same file shows what reached the disk, not what the running
        // game holds in memory.
        SettingsStore saved(file);
        for (const auto& [key, value] : c.after) EXPECT_EQ(saved.getInt(key), value) << key;
        if (hadFile) {
            // If the skip wrote coin and level5 separately, the backup would hold the state
            // between the two writes, with 1 coin but no open level, and would differ from
            // previous.
            EXPECT_EQ(readText(file + ".bak"), previous);
        } else {
            EXPECT_FALSE(std::filesystem::exists(file + ".bak")) << readText(file + ".bak");
        }
    }
}

// A controller added while one is already in charge asks for its own object to be destroyed and
// leaves the static instance alone. The check is repeated after a frame, so the extra one's
// departure must not clear or replace the pointer either.
TEST(StartUp, SecondControllerLeavesTheFirstInCharge) {
    Game g;
    gameController* first = gameController::instance;
    Object& extra = g.e().scene().createObject("SecondController");
    auto& second = extra.addComponent<gameController>();
    EXPECT_EQ(gameController::instance, first);
    EXPECT_TRUE(extra.destroyRequested());
    EXPECT_NE(&second, first);
    g.frame();
    EXPECT_EQ(gameController::instance, first);
}

TEST(FailTexts, ByLevelIndex) {
    Game g;  // the texts come from the level catalogue the game reads
    struct Case {
        int level;
        const char* text;
    };
    // Levels are counted from 0 here. An index outside the catalogue, such as -1 or levelCount(),
    // gets the general text, the same one that 0, 24 and the last level get.
    const Case cases[] = {
        {2, "娃儿脑袋咋恁大，这奶粉有毒！"}, {3, "哎呦妈呀，屁股疼死咯"}, {6, "啊哦，这样不对呀"},
        {9, "不好好学习，在看什么书！"},     {0, "不要紧，再接再厉！"},   {24, "不要紧，再接再厉！"},
        {lastLevel(), "不要紧，再接再厉！"}, {-1, "不要紧，再接再厉！"},  {levelCount(), "不要紧，再接再厉！"}};
    for (const Case& c : cases) EXPECT_EQ(gameController::Failed(c.level), c.text) << "level " << c.level;
}

// ---- the win/fail loop ----

struct ResultCase {
    const char* name;
    // Counted from 0, while templates, pictures and the level number in messages count from 1:
    // level 2 here is Level3.json.
    int level;
    bool trial, win, fail;
    // Gives the level's root object a sound of its own, which is then expected to play on a win in
    // place of audWin.
    bool rootSound;
    // expectations
    std::string savedKey;  // empty: no level key beyond the seed
    int pictureIndex;      // -1: none switched
    const char* failText;  // null: fail dialog hidden
};

// The level must still be locked, since clicking an open one would start a normal play and no
// offer would appear. A failed ASSERT here returns from this helper only and the calling test goes
// on, so the caller checks gameMode() itself.
void enterAsTrial(Game& g, int level) {
    g.toSelection();
    g.sel().btnLevel[static_cast<size_t>(level)]->click();  // locked: the trial offer
    ASSERT_TRUE(Game::shown(g.sel().samplePlay));
    g.sel().btnAdv->click();
    g.e().adverts().finish(true);
    g.frame();  // the reward arrives between frames
    ASSERT_TRUE(g.gc().isTest);
}

TEST(WinFailLoop, TurnsFlagsIntoDialogs) {
    // A win at index 2 saves level3 = 1 and done2 = 1 and gives button 3 the picture
    // levelPic/open/4. The last level's win still saves a key, one past the last button, so no
    // picture changes. With both flags up, both dialogs open, the unlock is saved and both sounds
    // start.
    const ResultCase cases[] = {
        {"win", 2, false, true, false, false, "level3", 3, nullptr},
        {"win in a trial", 2, true, true, false, false, "", -1, nullptr},
        {"win and fail at once", 6, false, true, true, false, "level7", 7, "啊哦，这样不对呀"},
        {"win of the last level", lastLevel(), false, true, false, false, "level" + std::to_string(levelCount()), -1,
         nullptr},
        {"fail of level 10", 9, false, false, true, false, "", -1, "不好好学习，在看什么书！"},
        {"fail of level 26", 25, false, false, true, false, "", -1, "不要紧，再接再厉！"},
        {"fail of level 25 keeps its own text", 24, false, false, true, false, "", -1, "level 25 wrote this"},
        {"win of a level with its own sound", 4, false, true, false, true, "level5", 5, nullptr},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.name);
        Game::Options o;
        // levelsWithSound uses template numbers, so index 4 becomes 5 and the sound lands in
        // Level5.json.
        if (c.rootSound) o.levelsWithSound = {c.level + 1};
        Game g(o);
        if (c.trial) enterAsTrial(g, c.level);
        else g.playLevel(c.level);
        ASSERT_TRUE(g.gameMode());
        // Taken after the level has been entered, because playLevel writes that level's own unlock
        // key; taken earlier, the key would look like something the result had saved.
        const auto before = g.store().entries();
        std::vector<std::string> pictures;
        for (size_t i = 0; i < g.sel().btnLevel.size(); ++i) pictures.push_back(g.levelPicture(static_cast<int>(i)));
        // For index 24 the controller must leave the fail text as it finds it. Setting it
        // beforehand plays the part of the level writing its own words; for the other failing
        // cases the text is replaced.
        if (c.level == 24) g.gm().txtFailed->text = "level 25 wrote this";
        g.gm().txtWin->text = "before";
        const int winStarts = Game::starts(g.gc().audWin), failStarts = Game::starts(g.gc().audFail);

        // Both flags are set ahead of one single frame, so "win and fail at once" really meets
        // them in the same pass of the loop.
        g.gc().isWin = c.win;
        g.gc().isFail = c.fail;
        g.frame();

        EXPECT_FALSE(g.gameMode());
        EXPECT_FALSE(g.gc().isWin);
        EXPECT_FALSE(g.gc().isFail);
        EXPECT_EQ(Game::shown(g.gm().winObj), c.win);
        EXPECT_EQ(Game::shown(g.gm().failObj), c.failText != nullptr);
        EXPECT_EQ(g.gm().txtWin->text != "before", c.win);
        if (c.failText) {
            EXPECT_EQ(g.gm().txtFailed->text, c.failText);
        }
        EXPECT_EQ(Game::starts(g.gc().audFail), failStarts + (c.fail ? 1 : 0));
        // The level's root outlives the result: the dialogs open over it, and it can still be
        // asked how often its sound was started.
        Object* root = g.gc().levelPre.object();
        ASSERT_NE(root, nullptr);
        if (c.rootSound) {
            EXPECT_EQ(root->sound()->startCount(), 1);
            EXPECT_EQ(Game::starts(g.gc().audWin), winStarts);
        } else {
            EXPECT_EQ(Game::starts(g.gc().audWin), winStarts + (c.win ? 1 : 0));
        }
        // Works by elimination: the expected keys are checked and then removed from this copy, and
        // whatever is left must equal the snapshot. A stray write of any other key therefore fails
        // the comparison, and a trial win must leave the store unchanged.
        auto after = g.store().entries();
        if (!c.savedKey.empty()) {
            EXPECT_EQ(g.store().getInt(c.savedKey), 1);
            after.erase(c.savedKey);
            // Level selection's solved mark goes with the unlock, under a
            // key of its own; a trial writes neither.
            const std::string solvedKey = "done" + std::to_string(c.level);
            EXPECT_EQ(g.store().getInt(solvedKey), 1);
            after.erase(solvedKey);
        }
        EXPECT_EQ(after, before) << "no other key written";
        for (size_t i = 0; i < pictures.size(); ++i) {
            const int n = static_cast<int>(i);
            // The button at pictureIndex must show the open picture, numbered one above its index;
            // the others must keep the picture they had. With -1 no index matches, so no button
            // may change.
            const std::string expected = n == c.pictureIndex ? "levelPic/open/" + std::to_string(n + 1) : pictures[i];
            EXPECT_EQ(g.levelPicture(n), expected) << "button " << n;
        }

        // The level still runs under its dialog: what it raises now is dropped.
        g.gm().txtFailed->text = "unchanged";
        g.gc().isWin = true;
        g.gc().isFail = true;
        g.frame();
        EXPECT_FALSE(g.gc().isWin);
        EXPECT_FALSE(g.gc().isFail);
        EXPECT_EQ(g.gm().txtFailed->text, "unchanged");
        // The count is compared with the same expectation as after the first frame: a dropped loss
        // must not play its sound either.
        EXPECT_EQ(Game::starts(g.gc().audFail), failStarts + (c.fail ? 1 : 0));
    }
}

// Every change of the purse reaches the store at once; a spend it cannot
// pay changes neither.
TEST(Purse, EachChangeIsSaved) {
    Game g;
    g.toMenu();
    // change returns whether the step went as expected, not whether coins moved. That is why the
    // refused spend is negated.
    struct Step {
        const char* name;
        std::function<bool(gameController&)> change;
        int purse;
    };
    // The steps share one game and build on each other, so their order matters: the seeded 20 plus
    // 10 gives 30, less 15 gives 15, a spend of 16 is refused and leaves 15, and the last gain
    // would pass kMaxCoins and stops there.
    const Step steps[] = {
        {"gain",
         [](gameController& c) {
             c.addCoins(gameController::kVideoCoins);
             return true;
         },
         30},
        {"spend", [](gameController& c) { return c.spendCoins(gameController::kSkipPrice); }, 15},
        {"spend past the purse", [](gameController& c) { return !c.spendCoins(16); }, 15},
        {"gain past the most",
         [](gameController& c) {
             c.addCoins(gameController::kMaxCoins);
             return true;
         },
         gameController::kMaxCoins},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(s.change(g.gc()));
        EXPECT_EQ(g.gc().coin, s.purse);
        EXPECT_EQ(g.store().getInt("coin"), s.purse);
    }
}

// A level that says why it was lost hands its text to the controller with
// the loss; raised under a dialog, the text goes with the dropped loss and
// never stands in a later play's fail dialog.
TEST(WinFailLoop, ALevelsOwnFailTextGoesWithItsLoss) {
    Game g;
    g.playLevel(9);
    // Index 9 has a fail text of its own in the catalogue, so seeing "own text" proves that the
    // text handed over with the loss goes before it.
    g.gc().raiseFail("own text");
    g.frame();
    EXPECT_TRUE(Game::shown(g.gm().failObj));
    EXPECT_EQ(g.gm().txtFailed->text, "own text");

    // The first fail dialog is still up, so the next frame drops this loss. Its text has to go
    // with it, or it would wait for the next loss.
    g.gc().raiseFail("raised under the dialog");
    g.frame();
    g.gm().FailRestart();
    g.frame();
    // Set without a text, in the play begun by FailRestart. The catalogue's line must come back,
    // not either of the two texts raised before.
    g.gc().isFail = true;
    g.frame();
    EXPECT_EQ(g.gm().txtFailed->text, "不好好学习，在看什么书！");
}

TEST(WinFailLoop, WinTextOfTheLevelIsShown) {
    Game g;
    // The stub template carries no win text, so what is shown can't come from the level's own
    // scene. The comparison is exact, down to the \r\n between the two lines.
    g.playLevel(16);
    g.gc().isWin = true;
    g.frame();
    EXPECT_EQ(g.gm().txtWin->text, "谢谢你啊,小姐姐怎么称呼\r\n我叫半月");
}

TEST(WinFailLoop, FlagRaisedInMenuIsDropped) {
    Game g;
    g.toMenu();
    g.gc().isWin = true;
    g.gc().isFail = true;
    g.frame();
    EXPECT_FALSE(g.gc().isWin);
    EXPECT_FALSE(g.gc().isFail);
    EXPECT_FALSE(Game::shown(g.gm().winObj));
    EXPECT_FALSE(Game::shown(g.gm().failObj));
    // level1 is the key a win at index 0 would write, so a win flag raised with no level running
    // must not unlock anything.
    EXPECT_EQ(g.store().getInt("level1"), 0);
}

// The monkey's watch on how plays begin: a result already up at the loop's
// first look at a play can only be an earlier play's. One raised by the
// play itself, or dropped by a proper start, is no fault.
TEST(WinFailLoop, APlayBegunWithAnEarlierResultIsAFault) {
    Game g;
    g.playLevel(2);
    // The probe answers with an empty string as long as no fault has been seen. It is read anew at
    // each call, so the same lambda serves before and after the faulty start.
    auto fault = [&g] { return g.e().probes().at("faultStaleResult")().s; };
    g.gc().isFail = true;  // raised by the play itself
    g.frame();
    ASSERT_TRUE(Game::shown(g.gm().failObj));
    EXPECT_EQ(fault(), "");
    g.gc().isFail = true;  // raised again under the fail dialog
    g.gm().FailRestart();
    g.frame();
    EXPECT_EQ(fault(), "") << "dropped by the start";

    // Ends the second play with a win, so that the isFail raised next comes under a dialog and
    // belongs to a play that is already over.
    g.gc().isWin = true;
    g.frame();
    g.gc().isFail = true;
    // A road into the next play that forgets what the old one left up.
    gameController::currentMode = GameMode::game;
    // Setting the mode by hand and loading directly skips what FailRestart does, so isFail is
    // still up when the loop first looks at the new play. The message counts levels from 1, so
    // index 2 is reported as level 3.
    g.gc().loadLevel();
    g.frame();
    EXPECT_EQ(fault(), "level 3 began with isFail already raised by an earlier play");
}

// ---- the back key ----

class NoBackKey : public Device {
public:
    void openUrl(const std::string&) override {}
    void quit() override {}
    void keepAwake(bool) override {}
    // This is the answer the test depends on; the other overrides do nothing.
    bool hasBackKey() const override { return false; }
};

TEST(BackKey, EachPanelAnswersItsOwnWay) {
    struct Case {
        const char* name;
        void (*setup)(Game&);
        bool quits;
        // Null stands for the start screen, where the press must neither quit nor bring up the
        // menu.
        const char* shownAfter;  // registry panel shown after the press (null: unchanged)
    };
    auto menuShown = [](Game& g) { return Game::shown(g.ui().menuPanel); };
    // The setups capture nothing, which lets them convert to the plain function pointer in Case.
    // Button 5 is locked in a fresh store, so clicking it opens the trial offer. Ten frames are
    // about a sixth of a second, too short to get past the splash.
    const Case cases[] = {
        {"main menu", [](Game& g) { g.toMenu(); }, true, "menu"},
        {"level selection with its trial offer open",
         [](Game& g) {
             g.toSelection();
             g.sel().btnLevel[5]->click();
         },
         false, "menu"},
        {"credits",
         [](Game& g) {
             g.toMenu();
             g.menu().btnProducer->click();
             g.frame();
         },
         false, "menu"},
        {"more games",
         [](Game& g) {
             g.toMenu();
             g.menu().btnMoreGame->click();
             g.frame();
         },
         false, "menu"},
        {"start screen", [](Game& g) { g.frame(10); }, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g;
        c.setup(g);
        // Recorded because the press closes the panel around the offer, not the offer itself: its
        // own active flag must stay as it was. The click count is kept as well, since the back key
        // makes no click sound.
        const bool trialOpen = Game::shown(g.sel().samplePlay);
        const int clicks = Game::starts(g.gc().audClick);
        g.back();
        EXPECT_EQ(g.e().quitRequested(), c.quits);
        if (c.shownAfter) {
            EXPECT_TRUE(menuShown(g));
            EXPECT_FALSE(Game::shown(g.ui().choseLevelPanel));
            EXPECT_FALSE(Game::shown(g.ui().producerPanel));
            EXPECT_FALSE(Game::shown(g.ui().moreGamePanel));
        } else {
            EXPECT_FALSE(menuShown(g));
        }
        EXPECT_EQ(Game::shown(g.sel().samplePlay), trialOpen);
        EXPECT_EQ(Game::starts(g.gc().audClick), clicks);
        EXPECT_FALSE(g.gameMode());
        // The three idle frames would show a press that is still being answered after it closed
        // the panel. The main menu is left out because it has quit already, and the start screen
        // because it isn't in the menu.
        if (!c.quits && c.shownAfter) {
            g.frame(3);
            EXPECT_FALSE(g.e().quitRequested()) << "one press, one answer";
            g.back();
            EXPECT_TRUE(g.e().quitRequested()) << "the next press quits from the menu";
        }
    }
}

TEST(BackKey, InALevelPausesAndAPressMoreChangesNothing) {
    struct Case {
        const char* name;
        const char* dialog;
    };
    const Case cases[] = {{"plain level", nullptr},
                          {"win dialog up", "winObj"},
                          {"fail dialog up", "failObj"},
                          {"hint dialog up", "promptObj"},
                          {"skip dialog up", "PassLevelObj"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g;
        g.playLevel(0);
        // The dialog is switched on directly and no result goes through the controller, so the
        // game mode is still on. The back key must leave both the mode and the dialog as they are.
        if (c.dialog) g.gm().object().findDescendant(c.dialog)->setActive(true);
        const bool isGame = g.gameMode();
        g.back();
        EXPECT_EQ(g.timeScale(), 0.f);
        EXPECT_TRUE(Game::shown(g.gm().PauseObj));
        if (c.dialog) {
            EXPECT_TRUE(g.gm().object().findDescendant(c.dialog)->activeSelf());
        }
        EXPECT_EQ(g.gameMode(), isGame);
        // 0.5 makes the second press visible: the scale has to return to 0 with the pause panel
        // still up, so another press keeps the game paused and does not toggle it. Closing the
        // panel then gives 1, not the 0.5 set here.
        g.e().time().timeScale = 0.5f;
        g.back();
        EXPECT_EQ(g.timeScale(), 0.f);
        EXPECT_TRUE(Game::shown(g.gm().PauseObj));
        g.gm().btnPauseClose->click();
        EXPECT_EQ(g.timeScale(), 1.f);
        EXPECT_FALSE(Game::shown(g.gm().PauseObj));
        EXPECT_FALSE(g.e().quitRequested());
    }
}

TEST(BackKey, NothingAnswersWithoutABackKey) {
    // Declared before the Game, which keeps a plain pointer to it; locals are destroyed in reverse
    // order, so the device outlives the engine.
    NoBackKey device;
    Game::Options o;
    o.device = &device;
    Game g(o);
    g.toMenu();
    // The press is still fed to the input. With a back key it would quit from the menu and,
    // further down, pause the level.
    g.back();
    EXPECT_FALSE(g.e().quitRequested());
    g.playLevel(0);
    g.back();
    EXPECT_FALSE(Game::shown(g.gm().PauseObj));
    EXPECT_EQ(g.timeScale(), 1.f);
}

}  // namespace
