// The game panel: status bar, pause and result dialogs, level loading,
// coins, hints, skipping and the rewards of the video service.
#include "core_fixture.h"

using namespace tk;
using namespace tk::testing;

namespace {

// The search starts at the node that carries gamePanel and finds hidden dialogs by node name too.
// Callers use the result without a null check, so a mistyped name crashes the test.
Object* dialog(Game& g, const char* name) { return g.gm().object().findDescendant(name); }

// Goes straight to the advert service and skips the panel's own video button. The dialog the
// reward belongs to must already be open, as the game decides by the dialog shown what to grant;
// the frame lets the effects settle.
void reward(Game& g, const char* placement) {
    g.e().adverts().show(placement);
    g.e().adverts().finish(true);
    g.frame();
}

TEST(StatusBar, ShowsLevelNumberAndLiveCoins) {
    Game g;
    g.playLevel(0);
    EXPECT_EQ(g.gm().txtLevel->text, "1");
    // Only the controller's number changes here. The label has to follow on the next frame, even
    // though the pause dialog has stopped game time.
    g.gc().coin = 123;
    g.gm().PauseClick();  // dialogs up: still refreshed
    g.frame();
    EXPECT_EQ(g.gm().txtCoin->text, "123");
}

TEST(WinTexts, OutOfRangeLeavesTheLabel) {
    Game g;
    struct Case {
        int i;
        const char* text;
    };
    const Case cases[] = {{-1, "keep"},
                          {levelCount(), "keep"},
                          {0, "娃他爹：我出差一年媳妇给我生了个娃，真好！"},
                          {13, "perfect！"},
                          {20, "So easy"},
                          {22, "韦太医：啊 没电了"},
                          {lastLevel(), "谢谢你喜欢我们的游戏"}};
    for (const Case& c : cases) {
        g.gm().txtWin->text = "keep";
        g.gm().WinText(c.i);
        EXPECT_EQ(g.gm().txtWin->text, c.text) << "index " << c.i;
    }
}

TEST(LevelLoading, CreatesTheRootUnderTheHolderAndClearsTheCatch) {
    Game g;
    g.playLevel(3);
    Object* root = g.gc().levelPre.object();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "Level4");
    EXPECT_EQ(root->parent(), g.holder());
    EXPECT_EQ(root->position().x, g.holder()->position().x);
    EXPECT_EQ(root->position().y, g.holder()->position().y);

    g.gc().isCatch = true;  // a drag cut short by the restart
    g.gm().RestartClick();
    g.frame();
    EXPECT_FALSE(g.gc().isCatch);
    // One child means the old root was removed and one new root created; either step failing alone
    // would give 2 or 0.
    EXPECT_EQ(g.holder()->childCount(), 1);
    EXPECT_NE(g.gc().levelPre.object(), nullptr);
}

TEST(LevelLoading, MissingTemplateLoadsNothingAndTheGameGoesOn) {
    Game g;
    g.reader->files.erase("Level/Level6.json");
    g.reader->diskFallback = false;
    LogCapture log;
    g.playLevel(5);
    EXPECT_EQ(g.gc().levelPre.object(), nullptr);
    EXPECT_EQ(g.holder()->childCount(), 0);
    EXPECT_TRUE(Game::shown(g.ui().GamePanel));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "template 'Level/Level6' not found under " + kContent);
    g.gm().btnPause->click();
    g.gm().btnPauseChoseLevel->click();
    g.frame();
    EXPECT_TRUE(Game::shown(g.ui().choseLevelPanel));
    // Another level plays as usual afterwards.
    g.playLevel(0);
    EXPECT_NE(g.gc().levelPre.object(), nullptr);
    EXPECT_EQ(gameController::currentMode, GameMode::game);
}

// Which result dialog is up when its buttons are used, and what follows.
TEST(ResultDialogs, RestartAndNextLevel) {
    // Each row is one fresh Game: bring up dialogUp, call handler, compare. Next from level index
    // 3 gives 4 and Again keeps 3. A trial's Next keeps 3, ends the trial and returns to level
    // selection, while its Again goes on as a trial. On the last level there is no next one, so
    // Next also returns to selection with the index unchanged.
    struct Case {
        const char* name;
        const char* dialogUp;
        void (gamePanel::*handler)();
        bool trial;
        int level;
        // expected
        int levelAfter;
        bool backToSelection;
        bool trialAfter;
    };
    const Case cases[] = {
        {"win: next", "winObj", &gamePanel::winNextLevel, false, 3, 4, false, false},
        {"win: again", "winObj", &gamePanel::winRestart, false, 3, 3, false, false},
        {"skip-win: next", "passWinObj", &gamePanel::winNextLevel, false, 3, 4, false, false},
        {"skip-win: again", "passWinObj", &gamePanel::winRestart, false, 3, 3, false, false},
        {"fail: again", "failObj", &gamePanel::FailRestart, false, 3, 3, false, false},
        {"trial win: next", "winObj", &gamePanel::winNextLevel, true, 3, 3, true, false},
        {"trial win: again", "winObj", &gamePanel::winRestart, true, 3, 3, false, true},
        {"last level: next", "winObj", &gamePanel::winNextLevel, false, lastLevel(), lastLevel(), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g;
        if (c.trial) {
            // playLevel would unlock the level first. Clicking it while still locked opens the
            // offer of a trial, and the TRY reward then starts it.
            g.toSelection();
            g.sel().btnLevel[static_cast<size_t>(c.level)]->click();
            reward(g, "TRY");
        } else {
            g.playLevel(c.level);
        }
        g.gm().btnPromptCost.object()->setActive(false);  // a revealed hint
        g.gm().btnPromptOver.object()->setActive(true);
        // A win or a failure is only a flag that the next frame turns into a dialog. The skip's
        // dialog comes from paying instead: 15 of the 20 coins a new game starts with.
        if (std::string(c.dialogUp) == "failObj") g.gc().isFail = true;
        else if (std::string(c.dialogUp) == "winObj") g.gc().isWin = true;
        else g.gm().PassLevelCost();
        g.frame();
        ASSERT_TRUE(dialog(g, c.dialogUp)->activeSelf());
        Object* oldRoot = g.gc().levelPre.object();
        // Taken after the dialog is up, so whatever the win or the skip saves is already in it and
        // any difference later comes from the handler.
        const auto savedBefore = g.store().entries();
        // Stopped on purpose, so that the check for 1 below proves the handler starts time again.
        g.e().time().timeScale = 0;

        (g.gm().*c.handler)();
        g.frame();

        EXPECT_FALSE(dialog(g, c.dialogUp)->activeSelf());
        EXPECT_EQ(g.gc().level, c.levelAfter);
        EXPECT_EQ(g.gc().isTest, c.trialAfter);
        EXPECT_EQ(g.timeScale(), 1.f);
        EXPECT_FALSE(Game::shown(g.gm().btnPromptOver));
        EXPECT_TRUE(Game::shown(g.gm().btnPromptCost));
        EXPECT_EQ(g.store().entries(), savedBefore);
        EXPECT_NE(g.gc().levelPre.object(), oldRoot);
        EXPECT_EQ(Game::shown(g.ui().choseLevelPanel), c.backToSelection);
        EXPECT_EQ(Game::shown(g.ui().GamePanel), !c.backToSelection);
        EXPECT_EQ(g.gameMode(), !c.backToSelection);
        if (c.backToSelection) {
            EXPECT_EQ(g.holder()->childCount(), 0);
        } else {
            ASSERT_NE(g.gc().levelPre.object(), nullptr);
            EXPECT_EQ(g.gc().levelPre.object()->name, "Level" + std::to_string(c.levelAfter + 1));
            EXPECT_EQ(g.holder()->childCount(), 1);
            EXPECT_EQ(g.gm().txtLevel->text, std::to_string(c.levelAfter + 1));
        }
        EXPECT_FALSE(g.reader->wasAsked("Level/Level29.json"));
        if (c.trial && c.backToSelection) {
            EXPECT_FALSE(Game::shown(g.gm().btnPassLevel));
        }
    }
}

// Every road into a play begins it with no result. The controller steps
// before the level in a frame, so under a result or skip-win dialog the
// old play raises its flag again after each of the controller's steps, and
// it is still up when a button starts the next play: that play must not end
// before it has begun (no dialog, no sound, no unlock).
TEST(PlayStart, NoResultOfTheOldPlayReachesTheNewOne) {
    struct Road {
        const char* name;
        void (*dialogUp)(Game&);  // where the player starts the next play from
        void (*start)(Game&);
        int levelAfter;
    };
    const Road roads[] = {
        {"skip-win: again", [](Game& g) { g.gm().PassLevelCost(); }, [](Game& g) { g.gm().btnPassWR->click(); }, 9},
        {"skip-win: next", [](Game& g) { g.gm().PassLevelCost(); }, [](Game& g) { g.gm().btnPassWN->click(); }, 10},
        {"win: again", [](Game& g) { g.gc().isWin = true; }, [](Game& g) { g.gm().btnWinRestart->click(); }, 9},
        {"win: next", [](Game& g) { g.gc().isWin = true; }, [](Game& g) { g.gm().btnWinNextLevel->click(); }, 10},
        {"fail: again", [](Game& g) { g.gc().isFail = true; }, [](Game& g) { g.gm().btnFailRestart->click(); }, 9},
        {"pause: restart", [](Game& g) { g.gm().PauseClick(); }, [](Game& g) { g.gm().btnPauseRestart->click(); }, 9},
        {"level selection", [](Game& g) { g.gm().btnPauseChoseLevel->click(); },
         [](Game& g) { g.sel().btnLevel[9]->click(); }, 9},
        {"trial",
         [](Game& g) {
             g.gm().btnPauseChoseLevel->click();
             g.frame();
             g.sel().btnLevel[20]->click();  // locked: the trial offer
         },
         [](Game& g) { reward(g, "TRY"); }, 20},
    };
    for (const Road& r : roads)
        for (bool pendingWin : {false, true}) {
            SCOPED_TRACE(std::string(r.name) + (pendingWin ? ", a win pending" : ", a loss pending"));
            Game g;
            g.playLevel(9);
            r.dialogUp(g);
            g.frame();
            (pendingWin ? g.gc().isWin : g.gc().isFail) = true;
            const auto saved = g.store().entries();
            const int winStarts = Game::starts(g.gc().audWin), failStarts = Game::starts(g.gc().audFail);

            r.start(g);
            g.frame(2);

            EXPECT_TRUE(g.gameMode());
            EXPECT_EQ(g.gc().level, r.levelAfter);
            EXPECT_FALSE(g.gc().isWin);
            EXPECT_FALSE(g.gc().isFail);
            EXPECT_FALSE(Game::shown(g.gm().winObj));
            EXPECT_FALSE(Game::shown(g.gm().failObj));
            EXPECT_EQ(Game::starts(g.gc().audWin), winStarts);
            EXPECT_EQ(Game::starts(g.gc().audFail), failStarts);
            EXPECT_EQ(g.store().entries(), saved) << "nothing unlocked";
            EXPECT_EQ(g.gc().staleResultFault(), "");
        }
}

TEST(PauseDialog, UnderAResultDialog) {
    struct Case {
        const char* name;
        bool win;
        void (gamePanel::*handler)();
        bool leaves;
    };
    const Case cases[] = {{"restart under win", true, &gamePanel::RestartClick, false},
                          {"restart under fail", false, &gamePanel::RestartClick, false},
                          {"selection under win", true, &gamePanel::ChoseLevelClick, true},
                          {"selection under fail", false, &gamePanel::ChoseLevelClick, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g;
        g.playLevel(2);
        (c.win ? g.gc().isWin : g.gc().isFail) = true;
        g.frame();
        Ref<Object> result = c.win ? g.gm().winObj : g.gm().failObj;
        ASSERT_TRUE(Game::shown(result));
        g.gm().PauseClick();
        EXPECT_EQ(g.timeScale(), 0.f);
        (g.gm().*c.handler)();
        g.frame();
        EXPECT_FALSE(Game::shown(result)) << "the old play's result goes with it";
        EXPECT_FALSE(Game::shown(g.gm().PauseObj));
        EXPECT_EQ(g.timeScale(), 1.f);
        EXPECT_EQ(g.gameMode(), !c.leaves);
        EXPECT_EQ(Game::shown(g.ui().choseLevelPanel), c.leaves);
        EXPECT_EQ(g.holder()->childCount(), c.leaves ? 0 : 1);
        if (c.leaves) {
            g.sel().btnLevel[0]->click();
            g.frame();
            EXPECT_FALSE(Game::shown(result)) << "nothing of it over the next level";
        }
    }
}

// Restarting or leaving a level, from whichever dialog, hides every dialog
// of the old play, a picture hint with the hint dialog.
TEST(EndOfAPlay, HidesEveryDialogOfTheOldPlay) {
    const char* const dialogs[] = {"PauseObj",    "winObj",       "failObj",        "passWinObj", "promptObj",
                                   "UnPromptObj", "PassLevelObj", "unPassLevelObj", "AddCoinObj", "NoAdvObj"};
    struct End {
        const char* name;
        void (gamePanel::*handler)();
    };
    const End ends[] = {{"pause: restart", &gamePanel::RestartClick},
                        {"pause: level selection", &gamePanel::ChoseLevelClick},
                        {"win: again", &gamePanel::winRestart},
                        {"win: next level", &gamePanel::winNextLevel},
                        {"fail: again", &gamePanel::FailRestart}};
    for (const End& e : ends) {
        SCOPED_TRACE(e.name);
        Game g;
        g.playLevel(6);  // level 7 has a picture hint
        for (const char* d : dialogs) dialog(g, d)->setActive(true);
        g.gm().PromptText(6);
        ASSERT_TRUE(Game::shown(g.gm().imgHint));
        (g.gm().*e.handler)();
        g.frame();
        for (const char* d : dialogs) EXPECT_FALSE(dialog(g, d)->activeSelf()) << d;
        EXPECT_FALSE(Game::shown(g.gm().imgHint));
        EXPECT_TRUE(Game::shown(g.gm().txtPrompt));
    }
}

// ---- coins, hints, skipping ----

TEST(Thresholds, HintAndSkipDialogsByPurse) {
    struct Case {
        int coin;
        void (gamePanel::*click)();
        const char* opens;
        const char* notOpened;
        int saved;
    };
    const Case cases[] = {
        {9, &gamePanel::PromptClick, "UnPromptObj", "promptObj", 20},
        {10, &gamePanel::PromptClick, "promptObj", "UnPromptObj", 20},
        {14, &gamePanel::PassLevelClick, "unPassLevelObj", "PassLevelObj", 20},
        {15, &gamePanel::PassLevelClick, "PassLevelObj", "unPassLevelObj", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coin);
        Game g;
        g.playLevel(1);
        g.gc().coin = c.coin;
        (g.gm().*c.click)();
        EXPECT_TRUE(dialog(g, c.opens)->activeSelf());
        EXPECT_FALSE(dialog(g, c.notOpened)->activeSelf());
        EXPECT_EQ(g.timeScale(), 0.f);
        EXPECT_EQ(g.gc().coin, c.coin);
        EXPECT_EQ(g.store().getInt("coin"), c.saved);
    }
}

TEST(Hint, BoughtOnceThenFreeUntilANewPlay) {
    Game g;
    g.playLevel(1);
    // Exactly the price, so the purse is empty afterwards and a hint that opens again later can't
    // have been paid for twice.
    g.gc().coin = 10;
    g.gm().btnPrompt->click();
    g.gm().btnPromptCost->click();
    g.frame();
    EXPECT_EQ(g.gc().coin, 0);
    EXPECT_EQ(g.store().getInt("coin"), 0);
    EXPECT_EQ(g.gm().txtPrompt->text, "这娃想听摇篮曲了");
    EXPECT_TRUE(Game::shown(g.gm().promptObj)) << "stays open";
    EXPECT_FALSE(Game::shown(g.gm().btnPromptCost));
    EXPECT_TRUE(Game::shown(g.gm().btnPromptOver));
    EXPECT_EQ(g.timeScale(), 0.f) << "the level waits while the hint is read";

    g.gm().btnPromptOver->click();
    EXPECT_FALSE(Game::shown(g.gm().promptObj));
    EXPECT_EQ(g.timeScale(), 1.f);
    g.gm().btnPrompt->click();  // 0 coins, but revealed
    g.frame();
    EXPECT_TRUE(Game::shown(g.gm().promptObj));
    EXPECT_FALSE(Game::shown(g.gm().UnPromptObj));
    EXPECT_FALSE(Game::shown(g.gm().btnPromptCost));
    EXPECT_EQ(g.gc().coin, 0);
    g.gm().PromptClose();

    g.gm().RestartClick();  // a new play clears the mark
    g.frame();
    g.gm().PromptClick();
    EXPECT_TRUE(Game::shown(g.gm().UnPromptObj));
    EXPECT_FALSE(Game::shown(g.gm().promptObj));
}

TEST(Hint, PictureHintsReplaceTheText) {
    struct Case {
        int level;
        const char* picture;
    };
    const Case cases[] = {
        {6, "art/level7/hint"}, {12, "art/level13/hint"}, {17, "art/level18/hint"}, {19, "art/level20/hint"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Game g;
        g.playLevel(c.level);
        g.gm().PromptClick();
        g.gm().txtPrompt->text = "before";
        g.gm().PromptCost();
        EXPECT_TRUE(Game::shown(g.gm().imgHint));
        EXPECT_EQ(g.gm().imgHint->picture.path, c.picture);
        EXPECT_FALSE(Game::shown(g.gm().txtPrompt));
        EXPECT_EQ(g.gm().txtPrompt->text, "before");
        g.gm().PromptClose();
        EXPECT_FALSE(Game::shown(g.gm().imgHint));
        EXPECT_TRUE(Game::shown(g.gm().txtPrompt));
    }
    Game g;
    g.gm().txtPrompt->text = "keep";
    g.gm().PromptText(-1);
    g.gm().PromptText(levelCount());
    EXPECT_EQ(g.gm().txtPrompt->text, "keep");
}

// The label would otherwise show the last hint paid for, maybe in an earlier
// play: until this play's hint is revealed the dialog offers it instead.
TEST(Hint, OffersUntilRevealedThenShowsItAgain) {
    {
        Game g;
        g.playLevel(0);
        g.gc().coin = 20;
        g.gm().txtPrompt->text = "想办法喊来王太医";  // left from an earlier play
        g.gm().PromptClick();
        EXPECT_EQ(g.gm().txtPrompt->text, gamePanel::kHintOffer);
        g.gm().PromptCost();
        EXPECT_EQ(g.gm().txtPrompt->text, "想办法喊来王太医");
        g.gm().PromptClose();
        g.gm().txtPrompt->text = "";
        g.gm().PromptClick();
        EXPECT_EQ(g.gm().txtPrompt->text, "想办法喊来王太医");
        EXPECT_EQ(g.gc().coin, 10);
    }
    // A picture hint shows its picture again when the dialog reopens.
    Game p;
    p.playLevel(6);
    p.gc().coin = 20;
    p.gm().PromptClick();
    p.gm().PromptCost();
    p.gm().PromptClose();
    EXPECT_FALSE(Game::shown(p.gm().imgHint));
    p.gm().PromptClick();
    EXPECT_TRUE(Game::shown(p.gm().imgHint));
    EXPECT_FALSE(Game::shown(p.gm().txtPrompt));
}

TEST(Skip, CountsLikeAWin) {
    Game g;
    g.playLevel(4);
    g.gc().coin = 15;
    g.gm().btnPromptCost.object()->setActive(false);
    g.gm().btnPromptOver.object()->setActive(true);
    g.gm().btnPassLevel->click();
    ASSERT_TRUE(Game::shown(g.gm().PassLevelObj));
    g.gm().btnPassLevelCost->click();
    EXPECT_EQ(g.gc().coin, 0);
    EXPECT_EQ(g.store().getInt("coin"), 0);
    // Skipping index 4 unlocks index 5, stored as "level5". Its picture counts from 1, hence the 6
    // in the path.
    EXPECT_EQ(g.store().getInt("level5"), 1);
    EXPECT_EQ(g.levelPicture(5), "levelPic/open/6");
    EXPECT_FALSE(Game::shown(g.gm().PassLevelObj));
    EXPECT_TRUE(Game::shown(g.gm().passWinObj));
    EXPECT_FALSE(Game::shown(g.gm().btnPromptOver));
    // Time runs again after the skip, but the play is over: isWin set below must not raise a
    // second result dialog.
    EXPECT_FALSE(g.gameMode());
    EXPECT_EQ(g.timeScale(), 1.f);
    g.gc().isWin = true;  // the level's own flag now counts for nothing
    g.frame();
    EXPECT_FALSE(Game::shown(g.gm().winObj));
    EXPECT_TRUE(Game::shown(g.gm().btnPromptCost));
}

// A pay button pressed while the purse holds less than the price (its
// dialog opened with more) takes nothing and offers the video instead, as
// the status bar's button would have.
TEST(Purse, PayButtonsTakeNoCoinsThatAreNotThere) {
    // coinWhenOpened lets the pay dialog open, then coinWhenPaid drops the purse below the price
    // before paying. With 10 and then 9 the hint must be refused, and 9 must stay 9 rather than
    // become -1.
    struct Case {
        const char* name;
        void (gamePanel::*open)();
        void (gamePanel::*pay)();
        int coinWhenOpened, coinWhenPaid;
        const char* payDialog;
        const char* offer;
    };
    const Case cases[] = {
        {"hint at 9", &gamePanel::PromptClick, &gamePanel::PromptCost, 10, 9, "promptObj", "UnPromptObj"},
        {"hint at 0", &gamePanel::PromptClick, &gamePanel::PromptCost, 10, 0, "promptObj", "UnPromptObj"},
        {"skip at 14", &gamePanel::PassLevelClick, &gamePanel::PassLevelCost, 15, 14, "PassLevelObj", "unPassLevelObj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g;
        g.playLevel(2);
        g.gc().coin = c.coinWhenOpened;
        (g.gm().*c.open)();
        g.gc().coin = c.coinWhenPaid;
        // Taken after opening, because opening the skip dialog itself saves the purse, 15 in the
        // third row.
        const auto saved = g.store().entries();
        (g.gm().*c.pay)();
        g.frame();
        EXPECT_EQ(g.gc().coin, c.coinWhenPaid);
        EXPECT_EQ(g.store().entries(), saved) << "nothing saved, no level unlocked";
        EXPECT_FALSE(dialog(g, c.payDialog)->activeSelf());
        EXPECT_TRUE(dialog(g, c.offer)->activeSelf());
        EXPECT_FALSE(Game::shown(g.gm().btnPromptOver)) << "no hint revealed";
        EXPECT_FALSE(Game::shown(g.gm().passWinObj));
        EXPECT_TRUE(g.gameMode());
        EXPECT_EQ(g.timeScale(), 0.f);
    }
}

TEST(Purse, SavedCoinsOutOfRangeAreBroughtBack) {
    struct Case {
        int saved, loaded;
        bool logged;
    };
    const Case cases[] = {{-10, 0, true},
                          {0, 0, false},
                          {20, 20, false},
                          {gameController::kMaxCoins, gameController::kMaxCoins, false},
                          {2147483647, gameController::kMaxCoins, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        Game::Options o;
        o.presetStrings = {{"onePlay", "false"}};
        o.presetInts = {{"coin", c.saved}};
        LogCapture log;
        Game g(o);
        EXPECT_EQ(g.gc().coin, c.loaded);
        EXPECT_EQ(log.all().find("saved coins") != std::string::npos, c.logged) << log.all();
    }
}

TEST(Purse, ARewardStopsAtTheTop) {
    Game g;
    g.playLevel(2);
    // The reward is 10 coins, so a purse three below the top would end 7 over it without the
    // limit.
    g.gc().coin = gameController::kMaxCoins - 3;
    g.gm().AddCoinClick();
    reward(g, "COINS");
    EXPECT_EQ(g.gc().coin, gameController::kMaxCoins);
    EXPECT_EQ(g.store().getInt("coin"), gameController::kMaxCoins);
}

// ---- rewards ----

TEST(Rewards, GrantedByTheDialogShown) {
    struct Case {
        const char* name;
        int coin;
        void (gamePanel::*open)();
        const char* placement;
        int coinAfter, savedAfter;
        const char* shownAfter;
        const char* hiddenAfter;
    };
    // A coin or skip video adds 10 coins, which are saved. 4 + 10 = 14 is still short of the
    // skip's 15, so the offer stays; 14 + 10 = 24 is enough, and the pay dialog takes its place.
    // The hint video gives the hint and no coins: the purse stays at 5 and the store at the
    // starting 20.
    const Case cases[] = {
        {"coin dialog", 3, &gamePanel::AddCoinClick, "COINS", 13, 13, nullptr, "AddCoinObj"},
        {"skip-advert from 4", 4, &gamePanel::PassLevelClick, "SIPK", 14, 14, "unPassLevelObj", "PassLevelObj"},
        {"skip-advert from 14", 14, &gamePanel::PassLevelClick, "SIPK", 24, 24, "PassLevelObj", "unPassLevelObj"},
        {"hint-advert", 5, &gamePanel::PromptClick, "TIP", 5, 20, "promptObj", "UnPromptObj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g;
        g.playLevel(2);
        g.gc().coin = c.coin;
        (g.gm().*c.open)();
        g.frame();
        reward(g, c.placement);
        EXPECT_EQ(g.gc().coin, c.coinAfter);
        EXPECT_EQ(g.store().getInt("coin"), c.savedAfter);
        if (c.shownAfter) {
            EXPECT_TRUE(dialog(g, c.shownAfter)->activeSelf());
        }
        EXPECT_FALSE(dialog(g, c.hiddenAfter)->activeSelf());
        g.frame();
        EXPECT_EQ(g.gm().txtCoin->text, std::to_string(c.coinAfter));
        if (std::string(c.placement) == "TIP") {
            EXPECT_EQ(g.gm().txtPrompt->text, "让娃儿他爹踩到香蕉皮");
            EXPECT_TRUE(Game::shown(g.gm().btnPromptOver));
            EXPECT_FALSE(Game::shown(g.gm().btnPromptCost));
            EXPECT_EQ(g.timeScale(), 0.f);
        }
    }
}

TEST(Rewards, NothingShownNothingChanges) {
    Game g;
    g.playLevel(2);
    g.gc().coin = 7;
    const auto saved = g.store().entries();
    // Calls the reward handler directly, without a dialog open to say what was earned, so coins,
    // store and panels must stay as they were.
    g.gc().actionForRewardLoadSuccess("COINS", "");
    g.frame();
    EXPECT_EQ(g.gc().coin, 7);
    EXPECT_EQ(g.store().entries(), saved);
    EXPECT_FALSE(g.gc().isTest);
    EXPECT_FALSE(Game::shown(g.gm().promptObj));
    EXPECT_FALSE(Game::shown(g.gm().PassLevelObj));
    EXPECT_TRUE(Game::shown(g.ui().GamePanel));
}

TEST(Rewards, TrialIntoAnOccupiedHolderCreatesNoSecondLevel) {
    Game g;
    g.toSelection();
    g.gc().level = 0;
    // Loads a level without leaving the selection, so the trial started next finds the holder in
    // use.
    g.gc().loadLevel();  // something still under the holder
    g.sel().btnLevel[9]->click();
    reward(g, "TRY");
    EXPECT_TRUE(Game::shown(g.ui().GamePanel));
    EXPECT_FALSE(Game::shown(g.ui().choseLevelPanel));
    EXPECT_FALSE(Game::shown(g.sel().samplePlay));
    EXPECT_FALSE(Game::shown(g.gm().btnPassLevel));
    // The level already there stays and no second one is made beside it, while the controller goes
    // on to index 9 as a trial.
    EXPECT_EQ(g.holder()->childCount(), 1);
    EXPECT_TRUE(g.gc().isTest);
    EXPECT_TRUE(g.gameMode());
    EXPECT_EQ(g.gc().level, 9);
}

TEST(Adverts, NotReadyShowsTheNoAdvertDialog) {
    struct Case {
        void (gamePanel::*open)();
        void (gamePanel::*watch)();
        const char* under;
        float scale;
    };
    const Case cases[] = {{&gamePanel::PromptClick, &gamePanel::UnPromptClick, "UnPromptObj", 0.f},
                          {&gamePanel::PassLevelClick, &gamePanel::UnPassLevelAdv, "unPassLevelObj", 0.f},
                          {&gamePanel::AddCoinClick, &gamePanel::AddCoinAdv, "AddCoinObj", 1.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.under);
        Game g;
        g.playLevel(1);
        g.gc().coin = 0;
        g.e().adverts().setReady(false);
        (g.gm().*c.open)();
        const int clicks = Game::starts(g.gc().audClick);
        (g.gm().*c.watch)();
        EXPECT_TRUE(Game::shown(g.gm().NoAdvObj));
        EXPECT_EQ(g.timeScale(), c.scale);
        g.gm().btnNoAdvClose->click();
        EXPECT_FALSE(Game::shown(g.gm().NoAdvObj));
        EXPECT_TRUE(dialog(g, c.under)->activeSelf());
        if (c.under == std::string("AddCoinObj")) {
            EXPECT_EQ(Game::starts(g.gc().audClick), clicks) << "no click sound";
        }
    }
}

}  // namespace
