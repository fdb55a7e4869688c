// The game panel: its wiring, the status bar, the pause and result dialogs,
// the end of a play, and what it does for the controller.
#include "ui/gamePanel.h"

#include "core/gameController.h"
#include "core/levelCatalogue.h"
#include "ui/UIController.h"
#include "ui/closeLevelPanel.h"

namespace tk {

void gamePanel::describe(Fields<gamePanel>& f) {
    f.pub("btnPassLevel", &gamePanel::btnPassLevel)
        .pub("btnPause", &gamePanel::btnPause)
        .pub("btnPrompt", &gamePanel::btnPrompt)
        .pub("txtCoin", &gamePanel::txtCoin)
        .pub("btnAddCoin", &gamePanel::btnAddCoin)
        .pub("txtLevel", &gamePanel::txtLevel)
        .pub("promptObj", &gamePanel::promptObj)
        .pub("UnPromptObj", &gamePanel::UnPromptObj)
        .pub("PassLevelObj", &gamePanel::PassLevelObj)
        .pub("unPassLevelObj", &gamePanel::unPassLevelObj)
        .pub("PauseObj", &gamePanel::PauseObj)
        .pub("winObj", &gamePanel::winObj)
        .pub("failObj", &gamePanel::failObj)
        .pub("passWinObj", &gamePanel::passWinObj)
        .pub("AddCoinObj", &gamePanel::AddCoinObj)
        .pub("NoAdvObj", &gamePanel::NoAdvObj)
        .pub("btnNoAdvClose", &gamePanel::btnNoAdvClose)
        .pub("btnPromptClose", &gamePanel::btnPromptClose)
        .pub("btnPromptCost", &gamePanel::btnPromptCost)
        .pub("btnPromptOver", &gamePanel::btnPromptOver)
        .pub("txtPrompt", &gamePanel::txtPrompt)
        .pub("btnUnPromptClose", &gamePanel::btnUnPromptClose)
        .pub("btnUnPromptAdv", &gamePanel::btnUnPromptAdv)
        .pub("btnPassLevelClose", &gamePanel::btnPassLevelClose)
        .pub("btnPassLevelCost", &gamePanel::btnPassLevelCost)
        .pub("btnUnPassClose", &gamePanel::btnUnPassClose)
        .pub("btnUnPassAdv", &gamePanel::btnUnPassAdv)
        .pub("btnPauseChoseLevel", &gamePanel::btnPauseChoseLevel)
        .pub("btnPauseRestart", &gamePanel::btnPauseRestart)
        .pub("btnPauseClose", &gamePanel::btnPauseClose)
        .pub("btnWinRestart", &gamePanel::btnWinRestart)
        .pub("btnWinNextLevel", &gamePanel::btnWinNextLevel)
        .pub("txtWin", &gamePanel::txtWin)
        .pub("txtFailed", &gamePanel::txtFailed)
        .pub("btnFailRestart", &gamePanel::btnFailRestart)
        .pub("btnPassWR", &gamePanel::btnPassWR)
        .pub("btnPassWN", &gamePanel::btnPassWN)
        .pub("btnAddCoinClose", &gamePanel::btnAddCoinClose)
        .pub("btnAddCoinAdv", &gamePanel::btnAddCoinAdv)
        .pub("imgHint", &gamePanel::imgHint);
}

// Clears the shared screen pointer only if it points at this panel, so destroying a panel that
// never registered leaves the registered one in place.
gamePanel::~gamePanel() {
    if (GameScreen::current == this) GameScreen::current = nullptr;
}

void gamePanel::onCreate() {
    // The first panel created keeps the slot; a later one still wires its buttons but does not
    // take over as the current screen.
    if (!GameScreen::current) GameScreen::current = this;
    wire(btnPause, &gamePanel::PauseClick);
    wire(btnAddCoin, &gamePanel::AddCoinClick);
    wire(btnPrompt, &gamePanel::PromptClick);
    wire(btnPromptClose, &gamePanel::PromptClose);
    // The button that stands in for the pay button once a hint is revealed simply closes the
    // dialog, the same as the close button.
    wire(btnPromptOver, &gamePanel::PromptClose);
    wire(btnPromptCost, &gamePanel::PromptCost);
    wire(btnUnPromptClose, &gamePanel::UnPromptClose);
    wire(btnUnPromptAdv, &gamePanel::UnPromptClick);
    wire(btnPassLevelClose, &gamePanel::PassLevelClose);
    wire(btnPassLevel, &gamePanel::PassLevelClick);
    wire(btnPassLevelCost, &gamePanel::PassLevelCost);
    wire(btnUnPassAdv, &gamePanel::UnPassLevelAdv);
    wire(btnUnPassClose, &gamePanel::UnPassLevelClose);
    wire(btnPauseChoseLevel, &gamePanel::ChoseLevelClick);
    wire(btnPauseRestart, &gamePanel::RestartClick);
    wire(btnPauseClose, &gamePanel::PauseCloseClick);
    wire(btnWinNextLevel, &gamePanel::winNextLevel);
    wire(btnWinRestart, &gamePanel::winRestart);
    wire(btnFailRestart, &gamePanel::FailRestart);
    // The skip-win dialog shares its two handlers with the win dialog, so a change to either
    // handler affects both dialogs.
    wire(btnPassWR, &gamePanel::winRestart);
    wire(btnPassWN, &gamePanel::winNextLevel);
    wire(btnAddCoinAdv, &gamePanel::AddCoinAdv);
    wire(btnAddCoinClose, &gamePanel::AddCoinClose);
    wire(btnNoAdvClose, &gamePanel::NoAdvCloseClick);
    // A result waits a beat in which the level's own payoff stays in view.
    for (const Ref<Object>& result : {winObj, failObj}) entersWith(result, Entrance::pop(kPayoffBeatSeconds));
    // These dialogs pop in without the payoff beat, passWinObj included.
    for (const Ref<Object>& d :
         {PauseObj, passWinObj, promptObj, UnPromptObj, PassLevelObj, unPassLevelObj, AddCoinObj, NoAdvObj})
        entersWith(d, Entrance::pop());
}

// Coin and level labels are refreshed from the controller in each frame the game panel is shown,
// so code that changes the purse or the level need not notify the panel. The level is a 0-based
// index: index 0 reads "1".
void gamePanel::onUpdate() {
    UIController* ui = UIController::instance;
    if (!ui || !isShown(ui->GamePanel)) return;
    Back();
    if (gameController* c = gc()) {
        if (txtCoin) txtCoin->text = std::to_string(c->coin);
        if (txtLevel) txtLevel->text = std::to_string(c->level + 1);
    }
    // Whether btnPromptOver is shown doubles as the record that this play's hint is revealed;
    // PromptClick reads it to reopen the hint for free. While it is hidden, the pay button is put
    // back here.
    if (!isShown(btnPromptOver)) setShown(btnPromptCost, true);
}

// Runs every frame from onUpdate, so the part below the test waits for a back press. A press stops
// time and opens the pause dialog; with that dialog already open, this part leaves it open.
void gamePanel::Back() {
    BasePanel::Back();
    if (!takeBackPress()) return;
    setTimeScale(0);
    if (!isShown(PauseObj)) setShown(PauseObj, true);
}

// An index with no catalogue row leaves the previous text in the label.
void gamePanel::WinText(int i) {
    const LevelRow* row = levelCatalogue().row(i);
    if (row && txtWin) txtWin->text = row->win;
}

// Null while there is no registry or its level reference is empty, so callers must test the
// result.
Object* gamePanel::levelHolder() const {
    UIController* ui = UIController::instance;
    return ui ? ui->level.object() : nullptr;
}

void gamePanel::showLevelOpen(int levelIndex) {
    UIController* ui = UIController::instance;
    if (closeLevelPanel* sel = ui ? ui->choselevel.get() : nullptr) sel->showOpen(levelIndex);
}

void gamePanel::showWin(int level) {
    WinText(level);
    setShown(winObj, true);
}

// A null text keeps whatever the label last said; the dialog is shown either way.
void gamePanel::showFail(const std::string* text) {
    if (text && txtFailed) txtFailed->text = *text;
    setShown(failObj, true);
}

// A trial play hides the skip button. The hint mark is cleared so that a hint revealed in an
// earlier play does not open for free in this one.
void gamePanel::showPlayBegins(bool trial) {
    clearHintMark();
    setShown(btnPassLevel, !trial);
}

void gamePanel::clearHintMark() {
    setShown(btnPromptOver, false);
    setShown(btnPromptCost, true);
}

// A play that ends takes its dialogs with it: none of them may stand over
// the next play (a fail dialog over a running level, a hint dialog whose
// pay button comes back).
void gamePanel::endPlay() {
    // Destroys whatever root levelPre refers to at this moment, so the restart and next handlers
    // call endPlay before they ask for a new play. Time scale and the hint mark are not touched
    // here; callers reset them themselves.
    if (gameController* c = gc())
        if (Object* root = c->levelPre.object()) engine().scene().destroy(root);
    for (const Ref<Object>& d : {PauseObj, winObj, failObj, passWinObj, promptObj, UnPromptObj, PassLevelObj,
                                 unPassLevelObj, AddCoinObj, NoAdvObj})
        setShown(d, false);
    hidePictureHints();
}

// Returns the hint dialog to its text form; PromptText swaps the picture back in when the level's
// row has one.
void gamePanel::hidePictureHints() {
    setShown(imgHint, false);
    setShown(txtPrompt, true);
}

// ---- pause dialog ----

void gamePanel::PauseClick() {
    click();
    setTimeScale(0);
    setShown(PauseObj, true);
}

void gamePanel::PauseCloseClick() {
    click();
    setTimeScale(1);
    setShown(PauseObj, false);
}

void gamePanel::RestartClick() {
    click();
    // Pausing set the scale to 0 and endPlay does not restore it, so without this the restarted
    // level would stand still.
    setTimeScale(1);
    endPlay();
    clearHintMark();
    if (gameController* c = gc()) c->play.restart();
}

void gamePanel::ChoseLevelClick() {
    click();
    // The controller leaves the play first, while the level and its dialogs still exist; endPlay
    // tears them down only after the panels have been switched.
    if (gameController* c = gc()) c->play.leave();
    setTimeScale(1);
    switchPanel(&UIController::GamePanel, &UIController::choseLevelPanel);
    endPlay();
}

// ---- result dialogs ----

void gamePanel::winRestart() {
    click();
    setTimeScale(1);
    endPlay();
    clearHintMark();
    if (gameController* c = gc()) c->play.restart();
}

// There is no level after the last one: the story ends there, and the end
// of a trial goes back to level selection.
void gamePanel::winNextLevel() {
    click();
    setTimeScale(1);
    endPlay();
    clearHintMark();
    gameController* c = gc();
    if (!c) return;
    // Copied before play.next() runs, so the choice of panel below rests on the play that just
    // ended, whatever next() does to the flag.
    const bool trial = c->isTest;
    // True means another play follows and the game panel stays up; the lines below handle only the
    // case where none does.
    if (c->play.next()) return;
    UIController* ui = UIController::instance;
    // The ending needs a normal play and an ending panel in the registry; failing either, the
    // player lands on level selection.
    const bool ending = !trial && ui && ui->endingPanel;
    switchPanel(&UIController::GamePanel, ending ? &UIController::endingPanel : &UIController::choseLevelPanel);
}

// Follows the same order as the other restarts: time running, old level and dialogs gone, hint
// mark cleared, then the new play.
void gamePanel::FailRestart() {
    click();
    setTimeScale(1);
    endPlay();
    clearHintMark();
    if (gameController* c = gc()) c->play.restart();
}

}  // namespace tk
