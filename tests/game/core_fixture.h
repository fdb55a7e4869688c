// A small headless game for behaviour tests of the controller, the panel
// registry and the panels: the real component table, a compact main scene
// built here (wired by the same field and node names as the real one), and
// stand-in level templates, so the rules are checked without depending on
// the art or on the levels' own puzzles.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/component_table.h"
#include "core/gameController.h"
#include "core/levelCatalogue.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "support/log_capture.h"
#include "ui/UIController.h"
#include "ui/closeLevelPanel.h"
#include "ui/gamePanel.h"
#include "ui/menuPanels.h"

namespace tk::testing {

// The path comes from the build as a macro. Being inline, the constant is one shared object
// however many test sources include this header.
inline const std::string kContent = TRICKS_CONTENT_DIR;

// Serves files from memory first, then from disk; remembers what was asked.
class OverlayReader : public FileReader {
public:
    std::map<std::string, std::string> files;  // resource path + ".json" -> text
    std::vector<std::string> asked;            // resource paths asked for
    // Set to false, a path missing from files gets an empty result even if it exists on disk.
    bool diskFallback = true;

    // Cuts the content folder off the path, so a request for levels.json inside it is looked up
    // and recorded as "levels.json". A path outside that folder is kept whole. The request is
    // recorded before the lookup, so asked also holds paths that were not found.
    ContentFile readFile(const std::string& path, ContentKind kind) override {
        std::string rel = path.rfind(kContent + "/", 0) == 0 ? path.substr(kContent.size() + 1) : path;
        asked.push_back(rel);
        // An entry here hides the file on disk, even when its text is empty.
        if (auto it = files.find(rel); it != files.end()) return {it->second, ""};
        if (!diskFallback) return {};
        // Disk reads use the path as it was requested, not the shortened one.
        return StdFileReader().readFile(path, kind);
    }
    // Compares exactly, so the name needs its ".json" and must be relative to the content folder.
    bool wasAsked(const std::string& rel) const {
        for (auto& a : asked)
            if (a == rel) return true;
        return false;
    }
};

// Writes one node as JSON text. Nothing is escaped, so the name must be free of quotes and
// backslashes, and extra must begin with a comma because it is put right behind the last member.
inline std::string button(const std::string& name, int x, int y, bool shown = true, const std::string& extra = "") {
    std::ostringstream s;
    s << R"({"name":")" << name << R"(","position":[)" << x << "," << y
      << R"(],"size":[60,30],"image":{},"button":true)" << (shown ? "" : R"(,"shown":false)") << extra << "}";
    return s.str();
}
// The text starts empty, so whatever a test reads from it later was put there by the game or by
// the test itself.
inline std::string label(const std::string& name, bool shown = true) {
    return R"({"name":")" + name + R"(","size":[200,30],"text":{"text":""})" + (shown ? "" : R"(,"shown":false)") + "}";
}
// Joins ready-made JSON nodes with commas into the children list; no kids gives an empty list.
// extra goes in ahead of the children and needs its own leading comma, which is how components and
// positions are attached.
inline std::string node(const std::string& name, bool shown, const std::vector<std::string>& kids,
                        const std::string& extra = "") {
    std::string s = R"({"name":")" + name + "\"" + (shown ? "" : R"(,"shown":false)") + extra + R"(,"children":[)";
    for (size_t i = 0; i < kids.size(); ++i) s += (i ? "," : "") + kids[i];
    return s + "]}";
}
// The nodes share one clip, but each has its own Sound, so their start counts stay separate.
inline std::string sound(const std::string& name) {
    return R"({"name":")" + name + R"(","sound":{"clip":"sounds/click"}})";
}

// The real level catalogue, read from content/ once: the stand-in levels
// and the level buttons follow its number of rows.
inline const LevelCatalogue& catalogue() {
    // The lambda runs at the first call and the result is kept for the whole test program. A
    // catalogue that can't be parsed throws with the parser's message; since the static is then
    // not yet initialised, the next call tries again.
    static const LevelCatalogue c = [] {
        std::string error;
        auto text = StdFileReader().readFile(kContent + "/levels.json", ContentKind::catalogue);
        auto parsed = LevelCatalogue::parse(text.bytes.value_or(""), "levels.json", error);
        if (!parsed) throw std::runtime_error(error);
        return *parsed;
    }();
    return c;
}
inline int levelCount() { return catalogue().count(); }
// An index counted from 0, to be used with playLevel and btnLevel; the template of that level
// carries the number levelCount().
inline int lastLevel() { return levelCount() - 1; }

// The scene: field values name nodes of the same name, as in the real scene.
inline std::string testScene() {
    // Each name serves twice, as the field of gamePanel and as the node it points to. A name added
    // here therefore needs a node in gamePanelNode below.
    const std::vector<std::string> gmFields = {
        "btnPassLevel",     "btnPause",         "btnPrompt",      "txtCoin",
        "btnAddCoin",       "txtLevel",         "promptObj",      "UnPromptObj",
        "PassLevelObj",     "unPassLevelObj",   "PauseObj",       "winObj",
        "failObj",          "passWinObj",       "AddCoinObj",     "NoAdvObj",
        "btnNoAdvClose",    "btnPromptClose",   "btnPromptCost",  "btnPromptOver",
        "txtPrompt",        "btnUnPromptClose", "btnUnPromptAdv", "btnPassLevelClose",
        "btnPassLevelCost", "btnUnPassClose",   "btnUnPassAdv",   "btnPauseChoseLevel",
        "btnPauseRestart",  "btnPauseClose",    "btnWinRestart",  "btnWinNextLevel",
        "txtWin",           "txtFailed",        "btnFailRestart", "btnPassWR",
        "btnPassWN",        "btnAddCoinClose",  "btnAddCoinAdv",  "imgHint"};
    std::string gm = R"({"class":"gamePanel")";
    for (auto& f : gmFields) gm += ",\"" + f + "\":\"" + f + "\"";
    gm += "}";

    // The level buttons are the panel's own, one a catalogue row.
    std::string sel = R"({"class":"closeLevelPanel","btnClose":"btnClose",)"
                      R"("btnRight":"btnRight","btnLeft":"btnLeft","samplePlay":"samplePlay","btnAdv":"btnAdv",)"
                      R"("btnSampleClose":"btnSampleClose",)"
                      R"("page":"Page","btnNoAdvClose":"btnSelNoAdvClose","NoAdvObj":"SelNoAdv"})";
    std::string ui = R"({"class":"UIController","menuPanel":"MenuPanel","GamePanel":"GamePanel",)"
                     R"("producerPanel":"ProducerPanel","choseLevelPanel":"ChoseLevelPanel","level":"LevelHolder",)"
                     R"("moreGamePanel":"MoreGamePanel"})";

    // Dialogs start hidden, so one that a test finds shown was opened during the run.
    auto dialog = [](const std::string& name, std::vector<std::string> kids) { return node(name, false, kids); };
    // The panel itself starts hidden as well. btnPromptOver and imgHint are hidden a second time
    // inside promptObj: opening that dialog does not bring them up, they have to be shown
    // separately.
    std::string gamePanelNode =
        node("GamePanel", false,
             {
                 button("btnPassLevel", -300, 240),
                 button("btnPause", -200, 240),
                 button("btnPrompt", -100, 240),
                 label("txtCoin"),
                 button("btnAddCoin", 0, 240),
                 label("txtLevel"),
                 dialog("promptObj", {button("btnPromptClose", 0, 0), button("btnPromptCost", 0, -40),
                                      button("btnPromptOver", 0, -80, false), label("txtPrompt"),
                                      R"({"name":"imgHint","shown":false,"size":[10,10],"image":{}})"}),
                 dialog("UnPromptObj", {button("btnUnPromptClose", 0, 0), button("btnUnPromptAdv", 0, -40)}),
                 dialog("PassLevelObj", {button("btnPassLevelClose", 0, 0), button("btnPassLevelCost", 0, -40)}),
                 dialog("unPassLevelObj", {button("btnUnPassClose", 0, 0), button("btnUnPassAdv", 0, -40)}),
                 dialog("PauseObj", {button("btnPauseChoseLevel", 0, 0), button("btnPauseRestart", 0, -40),
                                     button("btnPauseClose", 0, -80)}),
                 dialog("winObj", {button("btnWinRestart", 0, 0), button("btnWinNextLevel", 0, -40), label("txtWin")}),
                 dialog("failObj", {label("txtFailed"), button("btnFailRestart", 0, 0)}),
                 dialog("passWinObj", {button("btnPassWR", 0, 0), button("btnPassWN", 0, -40)}),
                 dialog("AddCoinObj", {button("btnAddCoinClose", 0, 0), button("btnAddCoinAdv", 0, -40)}),
                 dialog("NoAdvObj", {button("btnNoAdvClose", 0, 0)}),
             });
    // Selection has a no-advert dialog of its own. Its nodes are called SelNoAdv and
    // btnSelNoAdvClose, unlike the fields that point to them, because gamePanel already uses
    // NoAdvObj and btnNoAdvClose in the same scene.
    std::string selNode = node("ChoseLevelPanel", false,
                               {
                                   R"({"name":"Page"})",
                                   button("btnClose", -400, -240),
                                   button("btnLeft", -450, 0),
                                   button("btnRight", 450, 0),
                                   dialog("samplePlay", {button("btnAdv", 0, 0), button("btnSampleClose", 0, -40)}),
                                   dialog("SelNoAdv", {button("btnSelNoAdvClose", 0, 0)}),
                               });
    std::string menuNode = node(
        "MenuPanel", false, {button("btnPlay", 0, 0), button("btnProducer", 0, -40), button("btnMoreGame", 0, -80)},
        R"(,"components":[{"class":"menuPanel","btnPlay":"btnPlay","btnProducer":"btnProducer","btnMoreGame":"btnMoreGame"}])");
    // The close buttons of this panel and the next fill a field called btnClose in both, so their
    // nodes carry different names to keep them apart.
    std::string prodNode = node("ProducerPanel", false, {button("btnProducerClose", 0, 0)},
                                R"(,"components":[{"class":"producerPanel","btnClose":"btnProducerClose"}])");
    std::string moreNode =
        node("MoreGamePanel", false,
             {button("btnMoreGame1", 0, 0), button("btnMoreGame2", 0, -40), button("btnMoreGame3", 0, -80),
              button("btnMoreGame4", 0, -120), button("btnMoreClose", 0, -160)},
             R"(,"components":[{"class":"moreGamePanel","btnMoreGame1":"btnMoreGame1","btnMoreGame2":"btnMoreGame2",)"
             R"("btnMoreGame3":"btnMoreGame3","btnMoreGame4":"btnMoreGame4","btnClose":"btnMoreClose"}])");

    // UIController, gamePanel and closeLevelPanel all sit on the UI node, not on the panels they
    // run. So gm().object() is UI, and findDescendant from there reaches the dialogs inside
    // GamePanel. LevelHolder starts without children.
    std::string uiNode =
        node("UI", true, {menuNode, R"({"name":"LevelHolder"})", gamePanelNode, selNode, prodNode, moreNode},
             R"(,"position":[480,270],"components":[)" + ui + "," + gm + "," + sel + "]");
    std::string game = node(
        "Game", true, {sound("AudFail"), sound("AudClick"), sound("AudWin"), sound("AudBg")},
        R"(,"components":[{"class":"gameController","audFail":"AudFail","audClick":"AudClick","audWin":"AudWin","audBg":"AudBg"}])");
    std::string start = R"({"name":"StartPanel","components":[{"class":"startPanel"}]})";
    return R"({"format":1,"root":)" + node("Main", true, {game, uiNode, start}) + "}";
}

// n counts from 1. The template has no component, so nothing in it wins or loses by itself and a
// test decides when a flag goes up. With rootSound the clip sits on the root, the object levelPre
// refers to.
inline std::string stubLevel(int n, bool rootSound = false) {
    return R"({"format":1,"root":{"name":"Level)" + std::to_string(n) + "\"" +
           (rootSound ? R"(,"sound":{"clip":"sounds/win"})" : "") + R"(,"children":[{"name":"Stuff"}]}})";
}

// One run of the game. Every level of the catalogue is a stand-in unless a test sets its own.
class Game {
public:
    // Shared with the engine, so a test can look at asked or change files while the game runs.
    // Declared ahead of engine, it is also destroyed after it.
    std::shared_ptr<OverlayReader> reader = std::make_shared<OverlayReader>();
    std::unique_ptr<Engine> engine;

    struct Options {
        std::string storeFile;
        int screenWidth = 960;
        std::map<std::string, std::string> files;    // served before the scene loads (resource path + ".json")
        const ComponentTable* components = nullptr;  // none: the game's own table
        // Template numbers counted from 1, not button indexes.
        std::set<int> levelsWithSound;
        std::map<std::string, std::string> presetStrings;
        std::map<std::string, int> presetInts;
        // Leaves main.json out of the files in memory, so the reader takes the scene from disk.
        bool realScene = false;
        // Not owned: the caller's device must live longer than the Game.
        Device* device = nullptr;
        std::function<std::unique_ptr<Graphics>()> graphics;  // none: nothing is drawn
    };

    // A constructor of its own, since a default argument of Options{} on the other one would need
    // the nested struct's member initialisers before the enclosing class is complete.
    Game() : Game(Options{}) {}
    // The order matters: the files are in place before the engine exists, the store is filled
    // before the scene loads, and loading the scene starts the controller, which decides from the
    // store whether this is a first run.
    explicit Game(const Options& o) {
        if (!o.realScene) reader->files["main.json"] = testScene();
        for (int n = 1; n <= levelCount(); ++n)
            reader->files["Level/Level" + std::to_string(n) + ".json"] = stubLevel(n, o.levelsWithSound.count(n) > 0);
        // Comes after the stubs, so a test's own file replaces the one under the same path.
        for (auto& [path, text] : o.files) reader->files[path] = text;
        EngineDrivers d;
        d.reader = reader;
        d.contentDir = kContent;
        d.storeFile = o.storeFile;
        d.screenWidth = o.screenWidth;
        d.device = o.device;
        if (o.graphics) d.graphics = o.graphics();
        engine = std::make_unique<Engine>(std::move(d), o.components ? *o.components : gameComponents());
        // The store belongs to the engine, so this can't happen earlier; after loadScene it would
        // be too late for start-up to see the values.
        for (auto& [k, v] : o.presetStrings) engine->store().setString(k, v);
        for (auto& [k, v] : o.presetInts) engine->store().setInt(k, v);
        // Kept for the test to check; the constructor does not throw when the scene fails to load.
        loaded = engine->loadScene("main");
    }

    bool loaded = false;
    Engine& e() { return *engine; }
    // Goes through the static instance, not through this engine, so one Game should be alive at a
    // time. The pointer must be set, which takes a loaded scene; the same goes for ui() and for
    // what hangs on it.
    gameController& gc() { return *gameController::instance; }
    UIController& ui() { return *UIController::instance; }
    gamePanel& gm() { return *ui().gm.get(); }
    closeLevelPanel& sel() { return *ui().choselevel.get(); }
    SettingsStore& store() { return engine->store(); }

    // Steps the engine by a fixed sixtieth of a second, independent of the real clock, so 60
    // frames make one second of game time.
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) engine->runFrame(1 / 60.f);
    }
    // Past the start splash, into the main menu.
    void toMenu() {
        // Stops as soon as the menu is up, or at once if it already is. The limit of 400 frames,
        // about 6.7 seconds, keeps a menu that never comes from hanging the test; nothing is
        // reported then, and the next check has to fail.
        for (int i = 0; i < 400 && !shown(ui().menuPanel); ++i) frame();
    }
    void toSelection() {
        toMenu();
        menu().btnPlay->click();
        frame();
    }
    // Chooses level index i from level selection, unlocking it first.
    void playLevel(int i) {
        // Writes the unlock key before the level is chosen, so the click starts a normal play and
        // not a trial offer. The key stays in the store, which matters to tests that compare its
        // entries. i must lie between 0 and lastLevel(), as it indexes btnLevel unchecked.
        store().setInt("level" + std::to_string(i), 1);
        if (!shown(ui().choseLevelPanel)) toSelection();
        sel().btnLevel[static_cast<size_t>(i)]->click();
        frame();
    }
    // Plays level index i from its real template on disk (not the stand-in)
    // and returns the level's main component, or null if it has none.
    template <class T> T* playRealLevel(int i) {
        // With the stub gone from memory, the reader falls through to the file on disk, so
        // diskFallback must still be true. Index 0 is Level1.json.
        reader->files.erase("Level/Level" + std::to_string(i + 1) + ".json");
        playLevel(i);
        // The component is found by its registered name and the cast is not checked, so T::kName
        // must belong to T itself.
        return static_cast<T*>(engine->scene().firstComponent(T::kName));
    }
    // Which object carries these three is the scene's choice.
    template <class T> T& panel() {
        Component* c = engine->scene().firstComponent(T::kName);
        // Throws with the class name, so a scene lacking the panel ends the test with a clear
        // message and not with a null reference.
        if (!c) throw std::runtime_error(std::string("no ") + T::kName + " in the scene");
        return static_cast<T&>(*c);
    }
    menuPanel& menu() { return panel<menuPanel>(); }
    producerPanel& producer() { return panel<producerPanel>(); }
    moreGamePanel& more() { return panel<moreGamePanel>(); }

    // Looks at the object's own flag, not at its parents: a dialog left open inside a hidden panel
    // still counts as shown. An empty reference counts as not shown.
    template <class T> static bool shown(const Ref<T>& r) { return r.object() && r.object()->activeSelf(); }
    // -1 tells an unwired sound from one that was not started yet, which gives 0.
    static int starts(const Ref<Sound>& s) { return s ? s->startCount() : -1; }
    float timeScale() { return engine->time().timeScale; }
    bool gameMode() const { return gameController::currentMode == GameMode::game; }
    // The button must have an image; the path is the resource name without a file ending, such as
    // levelPic/open/4 for index 3.
    std::string levelPicture(int i) { return sel().btnLevel[static_cast<size_t>(i)].object()->image()->picture.path; }
    Object* holder() { return ui().level.object(); }
    // The press only goes into the input; the frame after it lets the game answer, so a test can
    // check the outcome as soon as this returns.
    void back() {
        engine->input().pressBack();
        frame();
    }
};

}  // namespace tk::testing
