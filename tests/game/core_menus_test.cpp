// Level selection and the panels around the levels: splash, main menu,
// credits, more games.
#include "core_fixture.h"
#include "ui/settingsPanel.h"

using namespace tk;
using namespace tk::testing;

namespace {

// Drags one pointer from fromX to toX over two frames: the press gets a frame to itself, and the
// move and the release both arrive before the second. Callers vary only the horizontal travel.
void swipe(Game& g, float fromX, float toX) {
    g.e().input().pointer({PointerInput::Kind::Down, 0, {fromX, 40}});
    g.frame();
    g.e().input().pointer({PointerInput::Kind::Move, 0, {toX, 60}});
    g.e().input().pointer({PointerInput::Kind::Up, 0, {toX, 60}});
    g.frame();
}

TEST(StartPanel, MenuOnTheFrameTheSplashReachesThreeSeconds) {
    Game g;
    Object* splash =
        g.e().scene().firstComponent("startPanel") ? &g.e().scene().firstComponent("startPanel")->object() : nullptr;
    ASSERT_NE(splash, nullptr);
    // Taken while the splash still exists, because the raw pointer must not be followed once the
    // object is destroyed; the handle then gives null, which is what is checked below.
    ObjectHandle h = splash->handle();
    // 47 frames of 0.0625 s make 2.9375 s, so the menu must still be hidden; the 48th lands on 3.0
    // s exactly and must be enough.
    for (int i = 0; i < 47; ++i) g.e().runFrame(0.0625f);  // exact in binary: 48 frames are 3.0 s
    EXPECT_FALSE(Game::shown(g.ui().menuPanel));
    g.e().runFrame(0.0625f);
    EXPECT_TRUE(Game::shown(g.ui().menuPanel));
    EXPECT_EQ(h.get(), nullptr);
    EXPECT_FALSE(Game::shown(g.ui().choseLevelPanel));
    EXPECT_FALSE(Game::shown(g.ui().GamePanel));
}

TEST(MainMenu, EachHandlerSwitchesOnePanelForAnother) {
    // Pointers to members, because the table is built before the Game that each case gets for
    // itself; open and opened are applied to that game's own menu and registry.
    struct Case {
        const char* name;
        Ref<Button> menuPanel::*open;
        Ref<Object> UIController::*opened;
        void (*close)(Game&);
    };
    const Case cases[] = {
        {"play", &menuPanel::btnPlay, &UIController::choseLevelPanel, [](Game& g) { g.sel().btnClose->click(); }},
        {"credits", &menuPanel::btnProducer, &UIController::producerPanel,
         [](Game& g) { g.producer().btnClose->click(); }},
        {"more games", &menuPanel::btnMoreGame, &UIController::moreGamePanel,
         [](Game& g) { g.more().btnClose->click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g;
        g.toMenu();
        // Counted once the menu is up, so sounds from the way there are left out. Opening the
        // panel and closing it must then add one click each.
        const int clicks = Game::starts(g.gc().audClick);
        (g.menu().*c.open)->click();
        g.frame();
        EXPECT_FALSE(Game::shown(g.ui().menuPanel));
        EXPECT_TRUE(Game::shown(g.ui().*c.opened));
        c.close(g);
        g.frame();
        EXPECT_TRUE(Game::shown(g.ui().menuPanel));
        EXPECT_FALSE(Game::shown(g.ui().*c.opened));
        EXPECT_EQ(Game::starts(g.gc().audClick), clicks + 2);
        EXPECT_FALSE(g.gameMode());
    }
}

TEST(MoreGames, StoreLinksOpenSilentlyAndStay) {
    Game g;
    g.toMenu();
    g.menu().btnMoreGame->click();
    g.frame();
    const int clicks = Game::starts(g.gc().audClick);
    g.more().btnMoreGame1->click();
    g.more().btnMoreGame2->click();
    g.more().btnMoreGame3->click();
    g.more().btnMoreGame4->click();
    const std::vector<std::string> expected = {TRICKS_STORE_URL_1, TRICKS_STORE_URL_2, TRICKS_STORE_URL_3,
                                               TRICKS_STORE_URL_4};
    EXPECT_EQ(g.e().openedUrls(), expected);
    EXPECT_EQ(Game::starts(g.gc().audClick), clicks);
    EXPECT_TRUE(Game::shown(g.ui().moreGamePanel));
}

TEST(LevelSelection, LabelsAndPicturesOfAFirstRun) {
    Game g;
    g.toSelection();
    ASSERT_EQ(g.sel().btnLevel.size(), static_cast<size_t>(levelCount()));
    for (int i = 0; i < levelCount(); ++i) {
        EXPECT_EQ(g.sel().txtLevelName[static_cast<size_t>(i)]->text, "关卡" + std::to_string(i + 1));
        // With nothing saved just the first level is open: i = 0 expects "levelPic/open/1" and i =
        // 1 "levelPic/close/2".
        EXPECT_EQ(g.levelPicture(i),
                  std::string(i == 0 ? "levelPic/open/" : "levelPic/close/") + std::to_string(i + 1));
        EXPECT_EQ(g.sel().b[static_cast<size_t>(i)], i);
    }
}

TEST(LevelSelection, SwipesAndArrowsStayWithinSevenPages) {
    // The steps run in turn on one Game, so each indexAfter depends on the step before it. A page
    // turns from a travel of 200 on and stays at 199; a dx of 0 stands for a click on the left
    // arrow.
    struct Step {
        const char* what;
        float dx;
        int indexAfter;
    };
    const Step steps[] = {
        {"swipe right on page 0", 300, 0}, {"swipe left 199", -199, 0}, {"swipe left 200", -200, 1},
        {"swipe right 199", 199, 1},       {"swipe right 200", 200, 0}, {"left arrow on page 0", 0, 0},
    };
    Game g;
    g.toSelection();
    const float x0 = g.sel().page.object()->position().x;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.dx == 0) {
            g.sel().btnLeft->click();
            g.frame();
        } else {
            swipe(g, 480, 480 + s.dx);
        }
        EXPECT_EQ(g.sel().index, s.indexAfter);
        EXPECT_FLOAT_EQ(g.sel().page.object()->position().x, x0 - 750.f * static_cast<float>(s.indexAfter));
    }
    // From page 0 six swipes reach the last index, 6, and the other four must leave it there. The
    // right arrow then moves nothing either, yet still plays its click.
    for (int i = 0; i < 10; ++i) swipe(g, 800, 100);
    EXPECT_EQ(g.sel().index, 6);
    const int clicks = Game::starts(g.gc().audClick);
    g.sel().btnRight->click();
    g.frame();
    EXPECT_EQ(g.sel().index, 6);
    EXPECT_EQ(Game::starts(g.gc().audClick), clicks + 1);
    EXPECT_FALSE(g.sel().isClick);
}

TEST(LevelSelection, PageSpacingFollowsTheScreenWidth) {
    // In these rows pageStep is width * 750 / 960, so 1280 gives 1000. arrowMove is how far the
    // strip has moved when the handler returns, here the whole multiples of 750 within that step:
    // 750 of 1000, 0 of 562.5, 1500 of 1500.
    struct Case {
        int width;
        float pageStep;
        float arrowMove;
    };
    const Case cases[] = {{960, 750.f, 750.f}, {1280, 1000.f, 750.f}, {720, 562.5f, 0.f}, {1920, 1500.f, 1500.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Game::Options o;
        o.screenWidth = c.width;
        Game g(o);
        g.toSelection();
        Object* page = g.sel().page.object();
        const float x0 = g.sel().pagePos[0].x;
        EXPECT_FLOAT_EQ(x0, page->position().x);
        for (int i = 0; i < 7; ++i)
            EXPECT_FLOAT_EQ(g.sel().pagePos[static_cast<size_t>(i)].x, x0 - c.pageStep * static_cast<float>(i));
        // Called directly with no frame after it, so that the position the handler leaves can be
        // read before the next frame brings the strip to the full page step.
        g.sel().RightClick();
        EXPECT_FLOAT_EQ(page->position().x, x0 - c.arrowMove);
        g.frame();
        EXPECT_FLOAT_EQ(page->position().x, x0 - c.pageStep);
    }
}

TEST(LevelSelection, ChoosingALevel) {
    Game g;
    g.toSelection();
    // Store keys count from 0: "level3" opens the button at index 3, whose level object is named
    // "Level4".
    g.store().setInt("level3", 1);
    // Sets the three buttons opposite to what a freshly chosen level must show, so the checks at
    // the end prove that choosing a level resets them.
    g.gm().btnPromptOver.object()->setActive(true);
    g.gm().btnPromptCost.object()->setActive(false);
    g.gm().btnPassLevel.object()->setActive(false);

    g.sel().btnLevel[7]->click();  // locked: the trial offer, and level remembers it
    EXPECT_TRUE(Game::shown(g.sel().samplePlay));
    EXPECT_EQ(g.gc().level, 7);
    g.sel().btnSampleClose->click();
    EXPECT_FALSE(Game::shown(g.sel().samplePlay));
    EXPECT_EQ(g.gc().level, 7);
    EXPECT_FALSE(g.gameMode());
    EXPECT_EQ(g.holder()->childCount(), 0);

    g.sel().btnLevel[3]->click();
    EXPECT_TRUE(g.gameMode());
    EXPECT_TRUE(Game::shown(g.ui().GamePanel));
    EXPECT_FALSE(Game::shown(g.ui().choseLevelPanel));
    EXPECT_TRUE(Game::shown(g.gm().btnPassLevel));
    EXPECT_FALSE(Game::shown(g.gm().btnPromptOver));
    EXPECT_TRUE(Game::shown(g.gm().btnPromptCost));
    ASSERT_NE(g.gc().levelPre.object(), nullptr);
    EXPECT_EQ(g.gc().levelPre.object()->name, "Level4");
}

TEST(LevelSelection, TrialOfferWithoutAVideo) {
    Game g;
    g.toSelection();
    g.e().adverts().setReady(false);
    g.sel().btnLevel[4]->click();
    g.sel().btnAdv->click();
    EXPECT_TRUE(Game::shown(g.sel().NoAdvObj));
    EXPECT_FALSE(g.e().adverts().showing());
    g.sel().btnNoAdvClose->click();
    EXPECT_FALSE(Game::shown(g.sel().NoAdvObj));
    EXPECT_TRUE(Game::shown(g.sel().samplePlay));
}

}  // namespace

namespace {

// The command line outranks the saved choice, which outranks the system;
// damage is no choice, and with none at all the game speaks Chinese.
TEST(Settings, TheLanguageAtStart) {
    // A saved code must match exactly: "EN", "klingon" and "" are passed over for the system's
    // language, and for "zh" where that is empty too.
    struct Case {
        const char* asked;
        const char* saved;  // null: no key
        const char* system;
        const char* chosen;
    } cases[] = {
        {"", nullptr, "", "zh"}, {"", nullptr, "en", "en"}, {"", nullptr, "zh", "zh"}, {"", "en", "zh", "en"},
        {"", "zh", "en", "zh"},  {"en", "zh", "zh", "en"},  {"zh", "en", "en", "zh"},  {"", "klingon", "en", "en"},
        {"", "EN", "", "zh"},    {"", "", "en", "en"},
    };
    for (const Case& c : cases) {
        LogCapture quiet;
        SettingsStore store;
        if (c.saved) store.setString(languageChoice::KEY, c.saved);
        EXPECT_EQ(languageChoice::atStart(c.asked, store, c.system), c.chosen)
            << c.asked << " / " << (c.saved ? c.saved : "none") << " / " << c.system;
    }
    SettingsStore numbered;
    // An integer under a key that is read as a string counts as damage too: the start falls back
    // to "zh" and the log says why.
    numbered.setInt(languageChoice::KEY, 1);
    LogCapture log;
    EXPECT_EQ(languageChoice::atStart("", numbered, ""), "zh");
    EXPECT_NE(log.all().find("'language' holds a value it never writes"), std::string::npos) << log.all();
}

}  // namespace
