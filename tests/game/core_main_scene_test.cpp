// The real main scene against what the controller and the panels expect of
// it: every reference wired, each control inside the dialog it belongs to,
// the state as loaded, and one road from the splash into a level and back.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "core_fixture.h"
#include "platform/sdl/sdl_driver.h"
#include "platform/sdl/sdl_raster_cache.h"

using namespace tk;
using namespace tk::testing;

namespace {

// The scene tests skip themselves when this is false, so a checkout without the written scene
// gives skips and not failures.
bool haveMainScene() { return std::filesystem::exists(kContent + "/main.json"); }

Game::Options realScene() {
    Game::Options o;
    o.realScene = true;
    return o;
}

// The walk starts at the object itself, so an object counts as inside itself. A null object or a
// null ancestor gives false, which makes an unwired dialog fail the check that uses it.
bool inside(Object* o, Object* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

// Goes by the type's own field table and returns names such as "gamePanel.btnPause". Fields that
// are not public are passed over, so an unset private reference is not reported here.
std::vector<std::string> unwired(const Component& c) {
    std::vector<std::string> out;
    for (auto& f : c.type().fields)
        if (f.isPublic && f.isReference && !f.wired(c)) out.push_back(c.type().name + "." + f.name);
    return out;
}

TEST(MainScene, WiredAsTheCodeExpects) {
    if (!haveMainScene()) GTEST_SKIP() << "content/main.json not written yet";
    LogCapture log;
    Game g(realScene());
    ASSERT_TRUE(g.loaded) << (log.lines.empty() ? "" : log.lines.front());
    ASSERT_NE(gameController::instance, nullptr);
    ASSERT_NE(UIController::instance, nullptr);
    ASSERT_NE(g.ui().gm.get(), nullptr) << "gamePanel must sit on the registry's own object";
    ASSERT_NE(g.ui().choselevel.get(), nullptr) << "closeLevelPanel must sit on the registry's own object";

    std::vector<std::string> missing;
    for (Component* c : g.e().scene().componentsInOrder())
        for (auto& m : unwired(*c)) missing.push_back(m);
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);

    UIController& ui = g.ui();
    // As loaded: the registry shown, the five panels hidden, the splash up.
    EXPECT_TRUE(ui.object().activeInHierarchy());
    for (auto* p :
         {&ui.menuPanel, &ui.GamePanel, &ui.producerPanel, &ui.choseLevelPanel, &ui.moreGamePanel, &ui.endingPanel})
        EXPECT_FALSE(Game::shown(*p)) << p->object()->name << " shown at start";
    Component* splash = g.e().scene().firstComponent("startPanel");
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->object().activeInHierarchy());
    EXPECT_TRUE(ui.level.object() && ui.level.object()->childCount() == 0);

    gamePanel& gm = g.gm();
    struct Within {
        const char* field;
        Object* obj;
        Object* dialog;
    };
    const Within within[] = {
        {"btnPassLevel", gm.btnPassLevel.object(), ui.GamePanel.object()},
        {"btnPause", gm.btnPause.object(), ui.GamePanel.object()},
        {"btnPrompt", gm.btnPrompt.object(), ui.GamePanel.object()},
        {"txtCoin", gm.txtCoin.object(), ui.GamePanel.object()},
        {"btnAddCoin", gm.btnAddCoin.object(), ui.GamePanel.object()},
        {"txtLevel", gm.txtLevel.object(), ui.GamePanel.object()},
        {"btnNoAdvClose", gm.btnNoAdvClose.object(), gm.NoAdvObj.object()},
        {"btnPromptClose", gm.btnPromptClose.object(), gm.promptObj.object()},
        {"btnPromptCost", gm.btnPromptCost.object(), gm.promptObj.object()},
        {"btnPromptOver", gm.btnPromptOver.object(), gm.promptObj.object()},
        {"txtPrompt", gm.txtPrompt.object(), gm.promptObj.object()},
        {"imgHint", gm.imgHint.object(), gm.promptObj.object()},
        {"btnUnPromptClose", gm.btnUnPromptClose.object(), gm.UnPromptObj.object()},
        {"btnUnPromptAdv", gm.btnUnPromptAdv.object(), gm.UnPromptObj.object()},
        {"btnPassLevelClose", gm.btnPassLevelClose.object(), gm.PassLevelObj.object()},
        {"btnPassLevelCost", gm.btnPassLevelCost.object(), gm.PassLevelObj.object()},
        {"btnUnPassClose", gm.btnUnPassClose.object(), gm.unPassLevelObj.object()},
        {"btnUnPassAdv", gm.btnUnPassAdv.object(), gm.unPassLevelObj.object()},
        {"btnPauseChoseLevel", gm.btnPauseChoseLevel.object(), gm.PauseObj.object()},
        {"btnPauseRestart", gm.btnPauseRestart.object(), gm.PauseObj.object()},
        {"btnPauseClose", gm.btnPauseClose.object(), gm.PauseObj.object()},
        {"btnWinRestart", gm.btnWinRestart.object(), gm.winObj.object()},
        {"btnWinNextLevel", gm.btnWinNextLevel.object(), gm.winObj.object()},
        {"txtWin", gm.txtWin.object(), gm.winObj.object()},
        {"txtFailed", gm.txtFailed.object(), gm.failObj.object()},
        {"btnFailRestart", gm.btnFailRestart.object(), gm.failObj.object()},
        {"btnPassWR", gm.btnPassWR.object(), gm.passWinObj.object()},
        {"btnPassWN", gm.btnPassWN.object(), gm.passWinObj.object()},
        {"btnAddCoinClose", gm.btnAddCoinClose.object(), gm.AddCoinObj.object()},
        {"btnAddCoinAdv", gm.btnAddCoinAdv.object(), gm.AddCoinObj.object()},
        {"promptObj", gm.promptObj.object(), ui.GamePanel.object()},
        {"PauseObj", gm.PauseObj.object(), ui.GamePanel.object()},
        {"winObj", gm.winObj.object(), ui.GamePanel.object()},
        {"failObj", gm.failObj.object(), ui.GamePanel.object()},
        {"btnClose", g.sel().btnClose.object(), ui.choseLevelPanel.object()},
        {"btnLeft", g.sel().btnLeft.object(), ui.choseLevelPanel.object()},
        {"btnRight", g.sel().btnRight.object(), ui.choseLevelPanel.object()},
        {"page", g.sel().page.object(), ui.choseLevelPanel.object()},
        {"samplePlay", g.sel().samplePlay.object(), ui.choseLevelPanel.object()},
        {"btnAdv", g.sel().btnAdv.object(), g.sel().samplePlay.object()},
        {"btnSampleClose", g.sel().btnSampleClose.object(), g.sel().samplePlay.object()},
        {"closeLevelPanel.btnNoAdvClose", g.sel().btnNoAdvClose.object(), g.sel().NoAdvObj.object()},
    };
    for (const Within& w : within) {
        ASSERT_NE(w.obj, nullptr) << w.field;
        EXPECT_TRUE(inside(w.obj, w.dialog))
            << w.field << " (node " << w.obj->name << ") is not inside " << (w.dialog ? w.dialog->name : "null");
    }
    for (Ref<Object>* d :
         {&gm.promptObj, &gm.UnPromptObj, &gm.PassLevelObj, &gm.unPassLevelObj, &gm.PauseObj, &gm.winObj, &gm.failObj,
          &gm.passWinObj, &gm.AddCoinObj, &gm.NoAdvObj, &g.sel().samplePlay, &g.sel().NoAdvObj})
        EXPECT_FALSE(d->object()->activeSelf()) << d->object()->name << " shown at start";
    EXPECT_FALSE(gm.imgHint.object()->activeSelf()) << "the picture hint shown at start";
    EXPECT_FALSE(gm.btnPromptOver.object()->activeSelf());

    ASSERT_EQ(g.sel().btnLevel.size(), 28u);
    ASSERT_GE(g.sel().txtLevelName.size(), g.sel().btnLevel.size());
    for (size_t i = 0; i < g.sel().btnLevel.size(); ++i) {
        Object* b = g.sel().btnLevel[i].object();
        EXPECT_TRUE(b->image() != nullptr) << "level button " << i << " has no image for its picture";
        EXPECT_TRUE(inside(b, g.sel().page.object())) << "level button " << i << " is not on the page strip";
    }

    // The three menu components: their object must be shown while their panel is.
    struct Host {
        const char* cls;
        Object* panel;
    };
    const Host hosts[] = {{"menuPanel", ui.menuPanel.object()},
                          {"producerPanel", ui.producerPanel.object()},
                          {"moreGamePanel", ui.moreGamePanel.object()}};
    for (const Host& h : hosts) {
        Component* c = g.e().scene().firstComponent(h.cls);
        ASSERT_NE(c, nullptr) << h.cls;
        EXPECT_TRUE(inside(h.panel, &c->object()) || inside(&c->object(), h.panel))
            << h.cls << " sits on " << c->object().name << ", which is neither the panel nor one of its ancestors";
    }
}

// Walks the screens in the order a player meets them, then uses the back action on each. Every
// step relies on the screen the step before it left open, so the order of the calls matters.
TEST(MainScene, FromTheSplashIntoLevelOneAndBack) {
    if (!haveMainScene()) GTEST_SKIP() << "content/main.json not written yet";
    Game g(realScene());
    ASSERT_TRUE(g.loaded);
    g.toMenu();
    ASSERT_TRUE(Game::shown(g.ui().menuPanel));
    g.toSelection();
    ASSERT_TRUE(Game::shown(g.ui().choseLevelPanel));
    EXPECT_EQ(g.sel().txtLevelName[0]->text, "关卡1");
    // Taken as a baseline because the way to the selection may already have played the sound; only
    // the difference counts.
    const int clicks = Game::starts(g.gc().audClick);
    g.sel().btnLevel[0]->click();
    g.frame();
    EXPECT_EQ(Game::starts(g.gc().audClick), clicks + 1);
    EXPECT_TRUE(Game::shown(g.ui().GamePanel));
    EXPECT_TRUE(g.gameMode());
    // The label counts from one while the buttons count from zero, so button 0 shows "1".
    EXPECT_EQ(g.gm().txtLevel->text, "1");
    EXPECT_EQ(g.gm().txtCoin->text, "20");
    // Inside a level, back opens the pause dialog and does not leave the level. From the selection
    // it goes to the menu, and from the menu it asks to quit.
    g.back();
    EXPECT_TRUE(Game::shown(g.gm().PauseObj));
    g.gm().btnPauseChoseLevel->click();
    g.frame();
    EXPECT_TRUE(Game::shown(g.ui().choseLevelPanel));
    g.back();
    EXPECT_TRUE(Game::shown(g.ui().menuPanel));
    // Checked before the last back, so that the quit request can only come from that one and not
    // from an earlier step.
    EXPECT_FALSE(g.e().quitRequested());
    g.back();
    EXPECT_TRUE(g.e().quitRequested());
}

// ---- a still screen is not drawn again ----

// Takes the drawing and keeps nothing: the test counts frames drawn.
class CountingGraphics : public Graphics {
public:
    // Keeps a reference to the caller's counter, so that integer has to outlive this object.
    explicit CountingGraphics(int& frames) : frames_(frames) {}
    void beginFrame(Color) override { ++frames_; }
    void endFrame() override {}
    // Reports success, so the caller sees each picture as drawn.
    bool drawPicture(const std::string&, const DrawQuad&, Color, Vec2, Vec2) override { return true; }
    void fillQuad(const DrawQuad&, Color) override {}
    void drawText(const std::string&, const DrawQuad&, const TextStyle&) override {}
    // A fixed rule in place of a font: half the size for each byte. "ab" at size 20 measures 2 *
    // 20 / 2 = 20. Bytes are counted, not characters, so text outside ASCII comes out wider than
    // its letter count suggests.
    int measureText(const std::string& s, int size) override { return static_cast<int>(s.size()) * size / 2; }
    bool savePng(const std::string&) override { return false; }

private:
    int& frames_;
};

// Appends one entry per object, parent before children: the name, + or - for its own active flag,
// x and y, then any text. Hidden branches are walked too, so a change inside a closed panel still
// alters the string. Depth (z) is left out, and std::to_string keeps six decimals, so smaller
// differences do not show.
void describeTree(const Object& o, std::string& out) {
    const Vec3 p = o.position();
    out += o.name + (o.activeSelf() ? "+" : "-") + std::to_string(p.x) + "," + std::to_string(p.y) + ";";
    if (o.text()) out += o.text()->text;
    for (auto* c : o.children()) describeTree(*c, out);
}

// The whole game's state after each frame: the clock, and where every
// object is and whether it is shown, hidden ones too.
struct AloneRun {
    // One string per frame, so the index is the frame's place in the run. The drawn counts are
    // separate because a frame may pass without being drawn.
    std::vector<std::string> states;
    int framesDrawn = 0, splashFramesDrawn = 0;
};

// The splash (a timer) into the menu, then level 1 and level 12 from their
// real templates, each left alone for a while; drawn every frame, or drawn
// only when the screen would change.
AloneRun playAlone(bool onlyWhenChanged) {
    // Declared before the game, and so destroyed after it: the graphics built below count into
    // run.framesDrawn for as long as the game lives.
    AloneRun run;
    Game::Options o = realScene();
    o.graphics = [&run] { return std::make_unique<CountingGraphics>(run.framesDrawn); };
    Game g(o);
    // Steps the game, draws by the chosen rule, then records the state. Recording comes after the
    // drawing, so a draw that altered the game would show up as a difference between the two runs.
    auto frame = [&] {
        g.frame();
        if (onlyWhenChanged) g.e().drawIfChanged();
        else g.e().draw();
        std::string s = std::to_string(g.e().time().frameCount) + " " + std::to_string(g.e().time().time) + " ";
        for (auto* r : g.e().scene().roots()) describeTree(*r, s);
        run.states.push_back(std::move(s));
    };
    while (!Game::shown(g.ui().menuPanel) && run.states.size() < 400) frame();
    // The loop above gives up after 400 frames, so a splash that never ends cannot hang the test.
    // What has been drawn by now belongs to the splash.
    run.splashFramesDrawn = run.framesDrawn;
    for (int level : {0, 11}) {
        // Drops the entry the reader holds for this file, so that the level comes from its own
        // template. It must go before the level's button is clicked. Index 11 gives
        // "Level/Level12.json".
        g.reader->files.erase("Level/Level" + std::to_string(level + 1) + ".json");
        // The key counts from zero, and the value 1 opens the level. Level 12 would be locked on a
        // first run, and its button would bring up the trial offer.
        g.store().setInt("level" + std::to_string(level), 1);
        // True only on the way to the first level. Leaving that level through the pause dialog
        // ends on the selection, so the second pass needs no Play click.
        if (!Game::shown(g.ui().choseLevelPanel)) {
            g.menu().btnPlay->click();
            frame();
        }
        g.sel().btnLevel[static_cast<size_t>(level)]->click();
        // No input arrives during these frames, so whatever changes on the screen is the level's
        // own doing.
        for (int i = 0; i < 240; ++i) frame();
        g.gm().btnPause->click();
        frame();
        g.gm().btnPauseChoseLevel->click();
        frame();
    }
    return run;
}

TEST(MainScene, AStillScreenIsNotDrawnAgainAndTheGameKeepsItsSchedule) {
    if (!haveMainScene()) GTEST_SKIP() << "content/main.json not written yet";
    LogCapture log;
    const AloneRun every = playAlone(false);
    const AloneRun changed = playAlone(true);
    ASSERT_EQ(every.states.size(), changed.states.size());
    for (size_t i = 0; i < every.states.size(); ++i) ASSERT_EQ(every.states[i], changed.states[i]) << "frame " << i;
    EXPECT_EQ(every.framesDrawn, static_cast<int>(every.states.size()));
    EXPECT_LT(changed.framesDrawn, every.framesDrawn / 2) << "a still screen is drawn again";
    // The splash's timer ran its course while its picture stood still.
    EXPECT_GT(every.splashFramesDrawn, 60);
    EXPECT_LT(changed.splashFramesDrawn, every.splashFramesDrawn / 4);
}

// Draws nothing; keeps the opacity each picture was drawn with in the last frame.
class PictureAlphas : public Graphics {
public:
    std::map<std::string, int> alpha;
    void beginFrame(Color) override { alpha.clear(); }
    void endFrame() override {}
    bool drawPicture(const std::string& path, const DrawQuad&, Color tint, Vec2, Vec2) override {
        alpha[path] = tint.a;
        return true;
    }
    void fillQuad(const DrawQuad&, Color) override {}
    void drawText(const std::string&, const DrawQuad&, const TextStyle&) override {}
    int measureText(const std::string& s, int size) override { return static_cast<int>(s.size()) * size / 2; }
    bool savePng(const std::string&) override { return false; }
};

// -1: not drawn at all.
int drawnAlpha(Game& g, PictureAlphas& pics, const std::string& picture) {
    g.e().draw();
    auto it = pics.alpha.find(picture);
    return it == pics.alpha.end() ? -1 : it->second;
}

// The win dialog is shown, and works, in the frame of the win; it is drawn
// only after a beat in which the level's payoff stays in view, then pops
// in. A paused game still pops its pause dialog in.
TEST(MainScene, AWinDialogWaitsItsBeatAndAPauseDialogPopsInWhileTimeStandsStill) {
    if (!haveMainScene()) GTEST_SKIP() << "content/main.json not written yet";
    LogCapture log;
    PictureAlphas* pics = nullptr;
    Game::Options o = realScene();
    o.graphics = [&pics] {
        auto g = std::make_unique<PictureAlphas>();
        pics = g.get();
        return g;
    };
    Game g(o);
    ASSERT_TRUE(g.loaded);
    g.playLevel(0);
    g.frame(30);  // past the level's own fade
    g.gc().isWin = true;
    g.frame();
    ASSERT_TRUE(Game::shown(g.gm().winObj));
    EXPECT_EQ(drawnAlpha(g, *pics, "art/ui/badge_win"), -1);
    g.frame(33);  // 0.57 s
    EXPECT_EQ(drawnAlpha(g, *pics, "art/ui/badge_win"), -1) << "still the beat";
    g.frame(6);  // 0.1 s into the pop
    const int popping = drawnAlpha(g, *pics, "art/ui/badge_win");
    EXPECT_GT(popping, 0);
    EXPECT_LT(popping, 255);
    g.frame(15);
    EXPECT_EQ(drawnAlpha(g, *pics, "art/ui/badge_win"), 255);

    g.gm().winRestart();
    g.frame(30);
    g.gm().PauseClick();
    ASSERT_EQ(g.timeScale(), 0.f);
    g.frame(6);
    const int pausing = drawnAlpha(g, *pics, "art/ui/dialog");
    EXPECT_GT(pausing, 0);
    EXPECT_LT(pausing, 255);
    g.frame(12);
    EXPECT_EQ(drawnAlpha(g, *pics, "art/ui/dialog"), 255);
}

}  // namespace

// The start reads what its first screen shows and nothing else: the first
// frame is drawn before anything of a screen not yet shown is read. Each
// screen's pictures are read when it is first shown; a screen left behind
// lets its pictures go (the budget is about one screen's), so a screen
// shown again may read them once more, and one never shown again does not.
TEST(MainScene, TheFirstFrameIsDrawnBeforeAnyOtherScreenIsRead) {
    if (!haveMainScene()) GTEST_SKIP() << "content/main.json not written yet";
    LogCapture log;
    auto pictures = std::make_shared<OverlayReader>();
    Game::Options o = realScene();
    o.graphics = [pictures] { return sdl::makeOffscreenGraphics(pictures, kContent, ""); };
    Game g(o);
    ASSERT_TRUE(g.loaded);
    auto drawnFrame = [&] {
        g.frame();
        g.e().draw();
    };
    auto reads = [&](const std::string& file) {
        return std::count(pictures->asked.begin(), pictures->asked.end(), file);
    };
    auto anyRead = [](const OverlayReader& r, const std::string& part) {
        return std::any_of(r.asked.begin(), r.asked.end(),
                           [&](const std::string& a) { return a.find(part) != std::string::npos; });
    };

    drawnFrame();
    EXPECT_EQ(reads("art/ui/bg_start.svg"), 1);
    for (const char* later : {"art/ui/bg_menu.svg", "art/ui/bg_select.svg"}) EXPECT_EQ(reads(later), 0) << later;
    EXPECT_FALSE(anyRead(*pictures, "art/level")) << "a level's picture before the first frame";
    EXPECT_FALSE(anyRead(*g.reader, "Level/")) << "a level's template before the first frame";
    EXPECT_FALSE(anyRead(*g.reader, "sounds/")) << "a sound before the first frame";

    while (!Game::shown(g.ui().menuPanel) && g.e().time().frameCount < 400) drawnFrame();
    for (int i = 0; i < 30; ++i) drawnFrame();
    EXPECT_EQ(reads("art/ui/bg_menu.svg"), 1);
    EXPECT_EQ(reads("art/ui/bg_select.svg"), 0);
    g.menu().btnPlay->click();
    for (int i = 0; i < 30; ++i) drawnFrame();
    g.back();
    for (int i = 0; i < 30; ++i) drawnFrame();
    EXPECT_EQ(reads("art/ui/bg_select.svg"), 1);
    EXPECT_LE(reads("art/ui/bg_menu.svg"), 2) << "the menu shown again is read again at most once";
    EXPECT_EQ(reads("art/ui/bg_start.svg"), 1);
}

namespace {

// A game drawn offscreen that keeps rasters in `folder`, on level
// selection with level 1 of its real template to open.
struct GameWithRasterCache {
    explicit GameWithRasterCache(const std::string& folder) : game(options(folder)) {
        game.reader->files.erase("Level/Level1.json");
        game.toSelection();
    }
    static Game::Options options(const std::string& folder) {
        Game::Options o = realScene();
        o.graphics = [folder] {
            return sdl::makeOffscreenGraphics(std::make_shared<StdFileReader>(), kContent, "", folder);
        };
        return o;
    }
    // Frames until the screen stands still, drawn only where they change
    // as a window's are: those with nothing to draw foresee what may come.
    // look: on until what they handed on is prepared.
    void settle(bool look) {
        for (int i = 0; i < 4000; ++i) {
            game.frame();
            if (!look) {
                game.e().draw();
                if (i > 120) return;
                continue;
            }
            if (!game.e().drawIfChanged() && !game.e().graphics()->foreseeing()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    Game game;
};

std::string freshFolder() {
    char tmpl[] = "/tmp/tricks_look_XXXXXX";
    return std::string(mkdtemp(tmpl)) + "/rasters";
}

}  // namespace

// The frames with nothing to draw on level selection prepare the pictures
// of the levels the player may open next, beside the frames, into the disk
// cache: the level opened then reads them back rather than rasterising them.
TEST(MainScene, ALevelOpenedAfterALookAtLevelSelectionReadsItsPicturesBack) {
    if (!haveMainScene()) GTEST_SKIP() << "content/main.json not written yet";
    LogCapture log;
    struct Opened {
        unsigned read, missing;
    };
    auto openLevel1 = [](bool look) {
        const std::string folder = freshFolder();
        Opened o{};
        {
            GameWithRasterCache g(folder);
            g.settle(look);
            const sdl::RasterCache::Tally before = sdl::RasterCache::runTally();
            g.game.sel().btnLevel[0]->click();
            g.game.frame();
            g.game.e().draw();
            const sdl::RasterCache::Tally after = sdl::RasterCache::runTally();
            o = {after.read - before.read, after.missing - before.missing};
        }
        std::filesystem::remove_all(std::filesystem::path(folder).parent_path());
        return o;
    };
    const Opened straight = openLevel1(false), afterALook = openLevel1(true);
    EXPECT_GT(straight.missing, 0u);
    EXPECT_LT(afterALook.missing, straight.missing);
    EXPECT_GT(afterALook.read, straight.read);
}

// Leaving the game while the pictures foreseen are being rasterised stops
// the work after its band and leaves no entry a later run finds damaged.
TEST(MainScene, LeavingWhilePicturesArePreparedLeavesOnlyWholeEntries) {
    if (!haveMainScene()) GTEST_SKIP() << "content/main.json not written yet";
    LogCapture log;
    const std::string folder = freshFolder();
    for (int leaveAfter : {1, 3, 10}) {
        GameWithRasterCache g(folder);
        for (int i = 0; i < 600 && g.game.e().drawIfChanged(); ++i) g.game.frame();
        for (int i = 0; i < leaveAfter; ++i) {
            g.game.frame();
            g.game.e().drawIfChanged();
        }
    }
    {
        GameWithRasterCache g(folder);
        g.settle(true);
        g.game.sel().btnLevel[0]->click();
        g.game.frame();
        g.game.e().draw();
    }
    for (const std::string& line : log.lines) EXPECT_EQ(line.find("picture cache"), std::string::npos) << line;
    std::filesystem::remove_all(std::filesystem::path(folder).parent_path());
}
