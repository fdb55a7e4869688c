#include "platform/sdl/sdl_desktop.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/log.h"
#include "platform/picture_check.h"

namespace tk::sdl {

namespace {
const char* const kFullscreen = "fullscreen";
const char* const kIconPath = "art/window/icon.svg";
}  // namespace

DesktopWindow::DesktopWindow(SDL_Window* window, std::string settingsFile)
    : window_(window), settings_(std::move(settingsFile), [](const std::string& line) { logLine(line); }) {}

std::string DesktopWindow::defaultSettingsFile() {
    char* pref = SDL_GetPrefPath("twentyeight", "tricks");
    if (!pref) return {};
    // SDL's path already ends in a separator, so the name is appended directly; the copy lets
    // SDL's string be freed.
    std::string path = std::string(pref) + "window.json";
    SDL_free(pref);
    return path;
}

void DesktopWindow::prepare() {
    SDL_SetWindowMinimumSize(window_, kMinW, kMinH);
    SDL_ShowCursor(SDL_ENABLE);
    fullscreen_ = settings_.getInt(kFullscreen) == 1;
    if (fullscreen_) applyFullscreen();
    // Written from the first start on, so that no later start looks for a
    // file that was never there.
    if (!settings_.has(kFullscreen)) settings_.setInt(kFullscreen, 0);
}

void DesktopWindow::toggleFullscreen() {
    fullscreen_ = !fullscreen_;
    applyFullscreen();
    settings_.setInt(kFullscreen, fullscreen_ ? 1 : 0);
}

// Desktop fullscreen keeps the display's mode; the renderer's logical size
// letterboxes the canvas into it as it does into any window.
void DesktopWindow::applyFullscreen() {
    if (SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        logLine(std::string("fullscreen could not be switched: ") + SDL_GetError());
}

// A window without its icon is still a window: a fault is one log line.
void DesktopWindow::setIcon(FileReader& reader, const std::string& contentDir) {
    const std::string path = contentDir.empty() ? kIconPath : contentDir + "/" + kIconPath;
    ContentFile bytes = reader.readFile(path, ContentKind::picture);
    if (!bytes) {
        logLine(!bytes.refusal.empty() ? bytes.refusal : std::string("window icon missing: ") + kIconPath);
        return;
    }
    if (const std::string fault = svgFault(*bytes); !fault.empty()) {
        logLine(std::string("window icon damaged: ") + kIconPath + " (" + fault + ")");
        return;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    SDL_Surface* icon = rw ? IMG_LoadSizedSVG_RW(rw, 128, 128) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!icon) {
        logLine(std::string("window icon damaged: ") + kIconPath + " (" + IMG_GetError() + ")");
        return;
    }
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}

}  // namespace tk::sdl
