// Inside platform/sdl/ only: the SDL_Renderer drawer behind both the window
// and offscreen screenshots.
#pragma once
#include <memory>
#include <string>

#include "platform/graphics.h"
#include "platform/resources.h"

struct SDL_Renderer;
struct SDL_Window;

namespace tk::sdl {

// The window's drawer, made before its renderer: starting a renderer
// (OpenGL above all) takes about as long as rasterising a screen's
// pictures, so the two can happen at once. Until attach(), a drawn frame
// shows nothing: it only sets its pictures rasterising on other threads, at
// the size the window will draw them, and the first frame drawn after
// attach() finds them ready.
class WindowGraphics : public Graphics {
public:
    // The renderer, with a 960x540 logical size, outlives this object;
    // pictures and text are rasterised at its real output scale.
    virtual void attach(SDL_Renderer* renderer) = 0;
    // Shows the last drawn frame in the window.
    virtual void present() = 0;
};

// cacheFolder: where rasterised pictures are kept from run to run (beside
// the saves); empty: nowhere.
std::unique_ptr<WindowGraphics> makeWindowGraphics(SDL_Window* window, std::shared_ptr<FileReader> reader,
                                                   const std::string& contentDir, const std::string& fontPath,
                                                   const std::string& cacheFolder = "");

// The font used when a driver is given none.
std::string defaultFontPath();

}  // namespace tk::sdl
