// Where the running program lives, as SDL finds it.
#include <SDL.h>

#include "platform/sdl/sdl_driver.h"

namespace tk::sdl {

std::string programDir() {
    char* base = SDL_GetBasePath();
    if (!base) return {};
    std::string dir = base;
    SDL_free(base);
    return dir;
}

}  // namespace tk::sdl
