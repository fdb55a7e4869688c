/*
 * Applies, saves and draws the player's switches for music, effects, touch rings and language.
 * onCreate copies the saved switches into the mixer and the motion service, which hold the live
 * state from then on. A click reads that live state, sets the opposite, writes it to the store and
 * redraws from the services, so the pictures follow what is in force and not what was saved.
 * soundSwitch and languageChoice read the stored values and decide what a missing or damaged one
 * means.
 */
#include "ui/settingsPanel.h"

#include "platform/log.h"
#include "platform/store.h"
#include "platform/texts.h"

namespace tk {

// These strings are the keys in the player's store. Under a changed key an old choice is no longer
// found, and the switch reads as on.
const std::string soundSwitch::MUSIC = "music";
const std::string soundSwitch::SOUND = "sound";
const std::string soundSwitch::TOUCH = "touch";

// A missing key gives on without a log line, as on a first run. A stored 0 gives off and 1 gives
// on; a stored 2, or a text "0", is logged and gives on.
bool soundSwitch::isOn(const SettingsStore& store, const std::string& key) {
    auto it = store.entries().find(key);
    if (it == store.entries().end()) return true;
    // get_if yields null when the entry holds another type, so n must be tested before it is read.
    const auto* n = std::get_if<int64_t>(&it->second);
    if (n && (*n == 0 || *n == 1)) return *n == 1;
    logLine("settings: '" + key + "' holds a value it never writes; read as on");
    return true;
}

const std::string languageChoice::KEY = "language";

std::string languageChoice::saved(const SettingsStore& store) {
    // Asked first so that a first run, with nothing saved, does not log a damaged value.
    if (!store.has(KEY)) return "";
    const std::string code = knownLanguage(store.getString(KEY));
    if (code.empty()) logLine("settings: '" + KEY + "' holds a value it never writes; read as no choice");
    return code;
}

std::string languageChoice::atStart(const std::string& asked, const SettingsStore& store, const std::string& system) {
    // The first code that is not empty wins: asked "", saved "en" and system "zh" give "en". The
    // list is built before the loop starts, so saved() runs, and may log, even when asked decides.
    // asked is returned as given; only the other two pass through knownLanguage.
    for (const std::string& code : {asked, saved(store), knownLanguage(system)})
        if (!code.empty()) return code;
    return kChinese;
}

namespace {

// References that lead to no object, or to one without an image, are passed over, so a switch
// missing from the scene does not stop the others.
void showSwitch(const std::vector<Ref<Button>>& buttons, bool on) {
    for (auto& b : buttons)
        if (Object* o = b.object(); o && o->image())
            o->image()->picture.path = on ? "art/ui/switch_on" : "art/ui/switch_off";
}

}  // namespace

void settingsPanel::describe(Fields<settingsPanel>& f) {
    f.pub("btnSettings", &settingsPanel::btnSettings)
        .pub("settingsObj", &settingsPanel::settingsObj)
        .pub("btnSettingsClose", &settingsPanel::btnSettingsClose)
        .pub("btnMusic", &settingsPanel::btnMusic)
        .pub("btnSound", &settingsPanel::btnSound)
        .pub("btnTouch", &settingsPanel::btnTouch)
        .pub("btnLanguage", &settingsPanel::btnLanguage)
        .pub("languageNames", &settingsPanel::languageNames);
}

void settingsPanel::onCreate() {
    GameServices& e = engine();
    // Restored without a fade: music saved as off must not be heard at all.
    e.audio().setGroupOn(SoundGroup::music, soundSwitch::isOn(e.store(), soundSwitch::MUSIC), false);
    e.audio().setGroupOn(SoundGroup::effects, soundSwitch::isOn(e.store(), soundSwitch::SOUND), false);
    // What the mixer was told, for scripted play: the sources themselves
    // still start (and count as played) whatever the switches say.
    Audio* audio = &e.audio();
    // The probes capture the services and not this panel, and they ask at each call, so they
    // report the state of that moment.
    e.setProbe("musicOn", [audio] { return Value::boolean(audio->groupOn(SoundGroup::music)); });
    e.setProbe("soundOn", [audio] { return Value::boolean(audio->groupOn(SoundGroup::effects)); });
    e.motion().setTouchRings(soundSwitch::isOn(e.store(), soundSwitch::TOUCH));
    Motion* motion = &e.motion();
    e.setProbe("touchRings", [motion] { return Value::boolean(motion->touchRings()); });
    e.setProbe("language", [&e] { return Value::string(e.language()); });

    wire(btnSettings, &settingsPanel::SettingsClick);
    wire(btnSettingsClose, &settingsPanel::SettingsCloseClick);
    // Music and sound have lists because the same switch stands in more than one dialog; all
    // copies share one handler.
    for (auto& b : btnMusic) wire(b, &settingsPanel::MusicClick);
    for (auto& b : btnSound) wire(b, &settingsPanel::SoundClick);
    wire(btnTouch, &settingsPanel::TouchClick);
    wire(btnLanguage, &settingsPanel::LanguageClick);
    entersWith(settingsObj, Entrance::pop());
    // The pictures set in the scene know nothing of the saved values, so they are drawn once here,
    // after the services were told.
    showSwitches();
}

// This component is listed before the main menu's on the same object, so
// its step runs first: an open dialog takes the back press before the menu
// would quit on it.
void settingsPanel::onUpdate() {
    UIController* ui = UIController::instance;
    if (ui && isShown(ui->menuPanel) && isShown(settingsObj)) Back();
}

// Closes only the dialog; the main menu under it stays shown.
void settingsPanel::Back() {
    BasePanel::Back();
    if (takeBackPress()) setShown(settingsObj, false);
}

void settingsPanel::SettingsClick() {
    click();
    // Redrawn before the dialog appears, so it opens with the state in force.
    showSwitches();
    setShown(settingsObj, true);
}

void settingsPanel::SettingsCloseClick() {
    click();
    setShown(settingsObj, false);
}

void settingsPanel::MusicClick() {
    click();
    flip(soundSwitch::MUSIC, SoundGroup::music);
}

void settingsPanel::SoundClick() {
    click();
    flip(soundSwitch::SOUND, SoundGroup::effects);
}

// Does the same steps as flip(), which cannot serve here because it works on a sound group and the
// rings belong to the motion service.
void settingsPanel::TouchClick() {
    click();
    GameServices& e = engine();
    const bool on = !e.motion().touchRings();
    e.motion().setTouchRings(on);
    e.store().setInt(soundSwitch::TOUCH, on ? 1 : 0);
    showSwitches();
}

// Every text on the screen shows in the other language from the next
// frame, the dialog's own too: the game keeps its Chinese strings.
void settingsPanel::LanguageClick() {
    click();
    GameServices& e = engine();
    // Any language other than Chinese switches to Chinese, so two presses starting from Chinese
    // lead back to it.
    const std::string code = e.language() == kChinese ? kEnglish : kChinese;
    e.setLanguage(code);
    e.store().setString(languageChoice::KEY, code);
    showLanguage();
}

// Turns a group to the opposite of what the mixer plays now, this time with a fade. Music that is
// on becomes off and is saved as 0, which isOn() reads as off at the next start.
void settingsPanel::flip(const std::string& key, SoundGroup group) {
    GameServices& e = engine();
    const bool on = !e.audio().groupOn(group);
    e.audio().setGroupOn(group, on, true);
    e.store().setInt(key, on ? 1 : 0);
    showSwitches();
}

void settingsPanel::showSwitches() {
    showSwitch(btnMusic, engine().audio().groupOn(SoundGroup::music));
    showSwitch(btnSound, engine().audio().groupOn(SoundGroup::effects));
    // The braces make a list of one, since showSwitch takes a list.
    showSwitch({btnTouch}, engine().motion().touchRings());
    showLanguage();
}

// The chosen name stands on the switch's green half, in its light colour.
void settingsPanel::showLanguage() {
    const bool chinese = engine().language() == kChinese;
    if (Object* o = btnLanguage.object(); o && o->image())
        o->image()->picture.path = chinese ? "art/ui/switch_lang_zh" : "art/ui/switch_lang_en";
    const Color chosen{0xff, 0xf4, 0xdc, 255}, other{0x4a, 0x32, 0x28, 255};
    // Entry 0 must be the Chinese name. In Chinese, entry 0 compares true == true and is chosen,
    // while entry 1 compares false == true and is not; in English both results turn round.
    for (size_t i = 0; i < languageNames.size(); ++i)
        if (Object* name = languageNames[i].object(); name && name->text())
            name->text()->style.color = (i == 0) == chinese ? chosen : other;
}

}  // namespace tk
