// The SDL drivers, seen from outside platform/sdl/ (no SDL types here).
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/engine_drivers.h"

namespace tk::sdl {

struct WindowOptions {
    std::string title = "二十八个套路";
    std::string contentDir;
    std::string fontPath;   // empty: the built-in default (WenQuanYi Micro Hei)
    std::string storeFile;  // empty: <SDL pref path>/store.json
    bool android = false;
};

using MakeEngine = std::function<std::unique_ptr<EngineLoop>(EngineDrivers)>;

// Opens the resizable 960x540 window and runs the game at 60 frames a
// second until it quits. Returns the process exit status.
int runWindow(const WindowOptions& opts, const MakeEngine& make);

// The running program's folder (SDL_GetBasePath: /proc/self/exe on Linux);
// empty where the platform cannot tell.
std::string programDir();

// A reader through SDL_RWops (works inside an Android APK).
std::shared_ptr<FileReader> makeReader();

// Software rendering into an offscreen 960x540 surface (no video driver
// needed): the same drawing code as the window, for headless screenshots.
// cacheFolder: where rasterised pictures are kept from run to run; empty
// (scripted runs): nowhere.
std::unique_ptr<Graphics> makeOffscreenGraphics(std::shared_ptr<FileReader> reader, const std::string& contentDir,
                                                const std::string& fontPath, const std::string& cacheFolder = "");

}  // namespace tk::sdl
