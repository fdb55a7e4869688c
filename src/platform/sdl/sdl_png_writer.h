// Inside platform/sdl/ only. The last drawn frame as a PNG file, canvas
// sized wherever it was drawn, so that shots look alike on every screen.
#pragma once
#include <SDL.h>

#include <string>

namespace tk::sdl {

// offscreen: the surface an offscreen renderer draws into, written as it
// is; null for a window's renderer, whose output is read back, cut out of
// its letterbox and brought to canvas size. False on failure (SDL's error
// says why).
bool writeFramePng(SDL_Renderer* renderer, SDL_Surface* offscreen, const std::string& path);

}  // namespace tk::sdl
