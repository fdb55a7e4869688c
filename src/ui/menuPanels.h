// The panels around the levels: the start splash, the main menu, the
// credits, the more-games links and the ending after the last level.
#pragma once
#include "ui/BasePanel.h"

namespace tk {

// Derives from Component and not BasePanel: it has no buttons and gives the back key no answer, so
// a press during the splash changes nothing.
class startPanel : public Component {
public:
    static constexpr const char* kName = "startPanel";
    static void describe(Fields<startPanel>& f);
    // Seconds the splash stays up before the menu replaces it.
    static constexpr float kSeconds = 3.0f;

    // Seconds shown so far, summed from frame times and set back to 0 in onCreate.
    float t = 0;

    void onCreate() override;
    void onUpdate() override;
};

class menuPanel : public BasePanel {
public:
    static constexpr const char* kName = "menuPanel";
    static void describe(Fields<menuPanel>& f);

    Ref<Button> btnPlay;
    Ref<Button> btnProducer;
    Ref<Button> btnMoreGame;

    void onCreate() override;
    void onUpdate() override;
    void Back() override;

    void PlayClick();
    void MoreGameClick();
    void ProducerClick();
};

class producerPanel : public BasePanel {
public:
    static constexpr const char* kName = "producerPanel";
    static void describe(Fields<producerPanel>& f);

    Ref<Button> btnClose;

    void onCreate() override;
    void onUpdate() override;
    void Back() override;

    void CloseClick();
};

// Four store links and a way back; the links leave this panel open.
class moreGamePanel : public BasePanel {
public:
    static constexpr const char* kName = "moreGamePanel";
    static void describe(Fields<moreGamePanel>& f);

    Ref<Button> btnMoreGame1;
    Ref<Button> btnMoreGame2;
    Ref<Button> btnMoreGame3;
    Ref<Button> btnMoreGame4;
    Ref<Button> btnClose;

    void onCreate() override;
    void onUpdate() override;
    void Back() override;

    void MoreGame1Click();
    void MoreGame2Click();
    void MoreGame3Click();
    void MoreGame4Click();
    void CloseClick();
};

// Closes the story once the last level is won: how many levels the player
// solved, a thank-you and the team; its button (and the back key) leads
// to the main menu.
class endingPanel : public BasePanel {
public:
    static constexpr const char* kName = "endingPanel";
    static void describe(Fields<endingPanel>& f);

    Ref<Button> btnClose;
    Ref<Text> txtSolved;  // "识破套路 N/28"

    void onCreate() override;
    void onUpdate() override;
    void Back() override;

    void CloseClick();
};

}  // namespace tk
