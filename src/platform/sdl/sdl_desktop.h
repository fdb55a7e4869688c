// Inside platform/sdl/ only: what a desktop window has that a phone's
// screen does not: a fullscreen toggle remembered between runs in the
// desktop's own settings (apart from the game's store), a window icon, a
// minimum size and the mouse cursor.
#pragma once
#include <memory>
#include <string>

#include "platform/resources.h"
#include "platform/store.h"

struct SDL_Window;

namespace tk::sdl {

class DesktopWindow {
public:
    // The smallest window in which body text (24 canvas pixels) stays
    // readable: two thirds of the canvas.
    static constexpr int kMinW = 640, kMinH = 360;

    // settingsFile empty: the window starts as a window and nothing is kept.
    DesktopWindow(SDL_Window* window, std::string settingsFile);
    // Minimum size, cursor, and the fullscreen state last chosen.
    void prepare();
    // The icon is rasterised from its SVG: the window shows it once its
    // first frame is up rather than wait for it.
    void setIcon(FileReader& reader, const std::string& contentDir);
    void toggleFullscreen();
    bool fullscreen() const { return fullscreen_; }

    // <SDL pref path>/window.json; empty when there is no settings folder.
    static std::string defaultSettingsFile();

private:
    void applyFullscreen();

    SDL_Window* window_;
    SettingsStore settings_;
    bool fullscreen_ = false;
};

}  // namespace tk::sdl
