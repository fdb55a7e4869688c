// Inside platform/sdl/ only: the SDL_Renderer drawer behind both the window
// and offscreen screenshots.
#pragma once
#include <memory>
#include <string>
#include "platform/graphics.h"
#include "platform/resources.h"

struct SDL_Renderer;

namespace tk::sdl {

// Draws through the window's renderer, which the caller keeps alive longer
// than the returned object. The renderer should have a 960x540 logical size;
// pictures and text are rasterised at its real output scale.
std::unique_ptr<Graphics> makeWindowGraphics(SDL_Renderer* renderer, std::shared_ptr<FileReader> reader,
                                             const std::string& contentDir, const std::string& fontPath);

// The font used when a driver is given none.
std::string defaultFontPath();

}  // namespace tk::sdl
