/*
 * Runs the start splash, the main menu, the credits, the more-games links and the ending, with one
 * component class for each. The splash counts its time, destroys its own object and shows the
 * menu. The other panels wire their buttons in onCreate and move between screens by handing
 * switchPanel or backToMenu member pointers into UIController, the registry they share. Their
 * onUpdate looks for a back press only while their own panel is shown, so a hidden panel leaves
 * the press for the visible one.
 */
#include "ui/menuPanels.h"

#include "core/gameController.h"
#include "core/solvedLevels.h"
#include "ui/UIController.h"

namespace tk {

namespace {

// Takes a pointer to a UIController field, so one helper serves the four panels that poll. With no
// UIController instance it answers false, and the caller then skips its step.
bool panelShown(Ref<Object> UIController::*p) {
    UIController* ui = UIController::instance;
    return ui && isShown(ui->*p);
}

}  // namespace

// ---- start splash ----

void startPanel::describe(Fields<startPanel>& f) { f.priv("t", &startPanel::t); }

void startPanel::onCreate() { t = 0; }

void startPanel::onUpdate() {
    // A step that comes after the destroy request must do nothing: t is still past kSeconds, so
    // the menu would be shown a second time.
    if (object().destroyRequested()) return;
    t += engine().time().deltaTime;
    // One long frame may overshoot: t = 2.9 plus a step of 0.5 gives 3.4, and the splash ends in
    // that same step.
    if (t >= kSeconds) {
        engine().scene().destroy(&object());
        if (UIController* ui = UIController::instance) setShown(ui->menuPanel, true);
    }
}

// ---- main menu ----

void menuPanel::describe(Fields<menuPanel>& f) {
    f.pub("btnPlay", &menuPanel::btnPlay)
        .pub("btnProducer", &menuPanel::btnProducer)
        .pub("btnMoreGame", &menuPanel::btnMoreGame);
}

void menuPanel::onCreate() {
    wire(btnPlay, &menuPanel::PlayClick);
    wire(btnProducer, &menuPanel::ProducerClick);
    wire(btnMoreGame, &menuPanel::MoreGameClick);
}

void menuPanel::onUpdate() {
    if (panelShown(&UIController::menuPanel)) Back();
}

// Called on every step while the menu is shown, not once per press; the game quits only when
// takeBackPress() reports one.
void menuPanel::Back() {
    BasePanel::Back();
    if (takeBackPress()) engine().quit();
}

void menuPanel::PlayClick() {
    click();
    // The panel being left comes first, the one to open second.
    switchPanel(&UIController::menuPanel, &UIController::choseLevelPanel);
}

void menuPanel::MoreGameClick() {
    click();
    switchPanel(&UIController::menuPanel, &UIController::moreGamePanel);
}

void menuPanel::ProducerClick() {
    click();
    switchPanel(&UIController::menuPanel, &UIController::producerPanel);
}

// ---- credits ----

void producerPanel::describe(Fields<producerPanel>& f) { f.pub("btnClose", &producerPanel::btnClose); }

void producerPanel::onCreate() { wire(btnClose, &producerPanel::CloseClick); }

void producerPanel::onUpdate() {
    if (panelShown(&UIController::producerPanel)) Back();
}

void producerPanel::Back() { backToMenu(&UIController::producerPanel); }

void producerPanel::CloseClick() {
    click();
    switchPanel(&UIController::producerPanel, &UIController::menuPanel);
}

// ---- more games ----

void moreGamePanel::describe(Fields<moreGamePanel>& f) {
    f.pub("btnMoreGame1", &moreGamePanel::btnMoreGame1)
        .pub("btnMoreGame2", &moreGamePanel::btnMoreGame2)
        .pub("btnMoreGame3", &moreGamePanel::btnMoreGame3)
        .pub("btnMoreGame4", &moreGamePanel::btnMoreGame4)
        .pub("btnClose", &moreGamePanel::btnClose);
}

void moreGamePanel::onCreate() {
    wire(btnMoreGame1, &moreGamePanel::MoreGame1Click);
    wire(btnMoreGame2, &moreGamePanel::MoreGame2Click);
    wire(btnMoreGame3, &moreGamePanel::MoreGame3Click);
    wire(btnMoreGame4, &moreGamePanel::MoreGame4Click);
    wire(btnClose, &moreGamePanel::CloseClick);
}

void moreGamePanel::onUpdate() {
    if (panelShown(&UIController::moreGamePanel)) Back();
}

void moreGamePanel::Back() { backToMenu(&UIController::moreGamePanel); }

// The store links open with no click sound: the platform takes over.
void moreGamePanel::MoreGame1Click() { engine().openUrl(TRICKS_STORE_URL_1); }
void moreGamePanel::MoreGame2Click() { engine().openUrl(TRICKS_STORE_URL_2); }
void moreGamePanel::MoreGame3Click() { engine().openUrl(TRICKS_STORE_URL_3); }
void moreGamePanel::MoreGame4Click() { engine().openUrl(TRICKS_STORE_URL_4); }

void moreGamePanel::CloseClick() {
    click();
    switchPanel(&UIController::moreGamePanel, &UIController::menuPanel);
}

// ---- ending ----

void endingPanel::describe(Fields<endingPanel>& f) {
    f.pub("btnClose", &endingPanel::btnClose).pub("txtSolved", &endingPanel::txtSolved);
}

void endingPanel::onCreate() { wire(btnClose, &endingPanel::CloseClick); }

void endingPanel::onUpdate() {
    // Returns early instead of guarding only Back(), so that the solved count is also read from
    // the store only while the ending is on screen.
    if (!panelShown(&UIController::endingPanel)) return;
    Back();
    if (txtSolved) {
        // The total serves twice, as the range to count in and as the figure after the slash: 5
        // solved of 28 reads "识破套路 5/28".
        const int total = gameController::levelCount();
        txtSolved->text =
            "识破套路 " + std::to_string(solvedLevels::count(engine().store(), total)) + "/" + std::to_string(total);
    }
}

void endingPanel::Back() { backToMenu(&UIController::endingPanel); }

void endingPanel::CloseClick() {
    click();
    switchPanel(&UIController::endingPanel, &UIController::menuPanel);
}

}  // namespace tk
