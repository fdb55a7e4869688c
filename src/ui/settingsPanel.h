// The music and sound switches: the settings dialog of the main menu and
// the same two switches in the pause dialog; the dialog also switches the
// ring drawn where a finger goes down and the language. They are kept in
// the store under keys of their own and restored when the game starts.
#pragma once
#include <string>
#include <vector>

#include "ui/BasePanel.h"

namespace tk {

class SettingsStore;

// The saved switches. A switch is off only when its key holds the integer
// 0: absent means the first run, and anything else is damage, read as on.
struct soundSwitch {
    static const std::string MUSIC;
    static const std::string SOUND;
    static const std::string TOUCH;  // the ring under a finger
    static bool isOn(const SettingsStore& store, const std::string& key);
};

// The language the player reads, saved as "zh" or "en"; any other value
// is damage, read as no choice.
struct languageChoice {
    static const std::string KEY;
    static std::string saved(const SettingsStore& store);
    // At start: the one asked for (the command line), else the saved one,
    // else the system's, else Chinese.
    static std::string atStart(const std::string& asked, const SettingsStore& store, const std::string& system);
};

class settingsPanel : public BasePanel {
public:
    static constexpr const char* kName = "settingsPanel";
    static void describe(Fields<settingsPanel>& f);

    Ref<Button> btnSettings;  // on the main menu: opens the dialog
    Ref<Object> settingsObj;  // the settings dialog
    Ref<Button> btnSettingsClose;
    std::vector<Ref<Button>> btnMusic;  // every music switch (dialog, pause)
    std::vector<Ref<Button>> btnSound;  // every sound-effects switch
    Ref<Button> btnTouch;               // the touch rings
    Ref<Button> btnLanguage;            // Chinese or English
    // The two languages' names on it, each in its own language, so that a
    // player who reads neither the dialog nor the other finds their own.
    std::vector<Ref<Object>> languageNames;

    void onCreate() override;
    void onUpdate() override;
    void Back() override;

    void SettingsClick();
    void SettingsCloseClick();
    void MusicClick();
    void SoundClick();
    void TouchClick();
    void LanguageClick();

private:
    void flip(const std::string& key, SoundGroup group);
    void showSwitches();
    void showLanguage();
};

}  // namespace tk
