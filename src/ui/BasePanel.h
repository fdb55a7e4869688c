// The common base of the five panels that answer the back key (with the
// click sound and button wiring they share), and the small show/hide
// helpers every panel uses on the registry's objects.
#pragma once
#include <cstdint>
#include <string>

#include "core/gameController.h"
#include "platform/game_services.h"
#include "platform/scene/scene.h"
#include "ui/UIController.h"

namespace tk {

class BasePanel : public Component {
public:
    // The back-key hook; each panel calls it from its own per-frame step
    // while its panel is shown.
    virtual void Back() {}

    // Forgets which press was answered (a new run of the game starts).
    static void resetBackPress() {
        answeredBy_ = nullptr;
        answeredFrame_ = 0;
        answers_ = 0;
    }

    // "" unless more than one panel took the same press of the back key
    // (read by the monkey after every event).
    static std::string backKeyFault() {
        return answers_ > 1 ? std::to_string(answers_) + " panels answered one press of the back key" : "";
    }

protected:
    // The click sound of the panels' buttons (silent without a controller).
    static void click() {
        if (gameController* c = gameController::instance) c->playClick();
    }

    // The back-key answer of a panel that leads back to the main menu:
    // the panel is hidden and the menu shown.
    void backToMenu(Ref<Object> UIController::*panel) {
        BasePanel::Back();
        if (takeBackPress()) switchPanel(panel, &UIController::menuPanel);
    }

    // Shows the rewarded video for a placement, or the panel's no-video
    // dialog when none is ready.
    void showVideoOr(const char* placement, const Ref<Object>& noVideoDialog);

    // Runs the handler fn of this panel on every click of b, if b exists.
    template <class P> void wire(const Ref<Button>& b, void (P::*fn)()) {
        P* self = static_cast<P*>(this);
        if (b) b->addListener([self, fn] { (self->*fn)(); });
    }

    // True when the back key was pressed in this frame on a device that has
    // one (Android's back button, Escape on the desktop: every driver we
    // ship has one, so the desktop build is driven the same way), and no
    // other panel has answered that press yet; answering it claims it.
    // Per-frame steps run one after another in the same frame, so a panel
    // that an answer has just shown must not take the same press as its own
    // (the menu would quit right after coming back).
    bool takeBackPress() {
        GameServices& e = engine();
        if (!e.hasBackKey() || !e.input().backPressed()) return false;
        if (answeredBy_ == &e && answeredFrame_ == e.time().frameCount) return false;
        answeredBy_ = &e;
        answeredFrame_ = e.time().frameCount;
        answers_ = 1;  // a new press: one answer so far
        return true;
    }

private:
    inline static const GameServices* answeredBy_ = nullptr;
    inline static uint64_t answeredFrame_ = 0;
    // Panels that took the latest answered press: the claim above keeps it
    // at one, and the monkey holds the game to that.
    inline static int answers_ = 0;
};

template <class T> void setShown(const Ref<T>& r, bool on) {
    if (Object* o = r.object()) o->setActive(on);
}

// What a panel or dialog plays each time it is shown (drawing only).
template <class T> void entersWith(const Ref<T>& r, Entrance how) {
    if (Object* o = r.object()) o->entrance = how;
}

inline void BasePanel::showVideoOr(const char* placement, const Ref<Object>& noVideoDialog) {
    Adverts& ads = engine().adverts();
    if (ads.isReady()) ads.show(placement);
    else setShown(noVideoDialog, true);
}

template <class T> bool isShown(const Ref<T>& r) {
    Object* o = r.object();
    return o && o->activeSelf();
}

}  // namespace tk
