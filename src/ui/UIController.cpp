/*
 * Keeps the one registered UIController, through which panels are switched. onCreate registers it
 * and gives the panels their fade, switchPanel reads it, and the destructor clears it. The record
 * of the answered back press is reset at both ends, so a new run inherits no claim.
 */
#include "ui/UIController.h"

#include "platform/game_services.h"
#include "platform/scene/scene.h"
#include "ui/BasePanel.h"
#include "ui/closeLevelPanel.h"
#include "ui/gamePanel.h"

namespace tk {

UIController* UIController::instance = nullptr;

void UIController::describe(Fields<UIController>& f) {
    f.pub("menuPanel", &UIController::menuPanel)
        .pub("GamePanel", &UIController::GamePanel)
        .pub("producerPanel", &UIController::producerPanel)
        .pub("choseLevelPanel", &UIController::choseLevelPanel)
        .pub("level", &UIController::level)
        .pub("moreGamePanel", &UIController::moreGamePanel)
        .pub("endingPanel", &UIController::endingPanel)
        .priv("gm", &UIController::gm)
        .priv("choselevel", &UIController::choselevel);
}

UIController::~UIController() {
    // A duplicate that goes away must not unregister the live controller or wipe its back-press
    // record.
    if (instance == this) {
        instance = nullptr;
        BasePanel::resetBackPress();
    }
}

void UIController::onCreate() {
    if (!instance) {
        instance = this;
        BasePanel::resetBackPress();
    } else {
        engine().scene().destroy(&object());
    }
    // Both panel components live on this object, which stays shown for the
    // whole run, so their per-frame steps always run.
    engine().setProbe("faultBackKey", [] { return Value::string(BasePanel::backKeyFault()); });
    // The reference is built from the object that carries the component, and stays empty when the
    // component is absent.
    gm = Ref<gamePanel>(object().getComponent<gamePanel>() ? &object() : nullptr);
    choselevel = Ref<closeLevelPanel>(object().getComponent<closeLevelPanel>() ? &object() : nullptr);
    for (const Ref<Object>& panel : {menuPanel, GamePanel, producerPanel, choseLevelPanel, moreGamePanel, endingPanel})
        entersWith(panel, Entrance::fade());
}

void switchPanel(Ref<Object> UIController::*from, Ref<Object> UIController::*to) {
    UIController* ui = UIController::instance;
    // Without a registered controller there is nothing to switch, so the call does nothing.
    if (!ui) return;
    // Hiding comes first, so a panel passed as both ends up shown. An empty reference is skipped.
    setShown(ui->*from, false);
    setShown(ui->*to, true);
}

}  // namespace tk
