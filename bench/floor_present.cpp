// The floor for the game's start: a bare SDL2 program that opens a 960x540
// window, draws one texture over all of it and presents, then tells
// first_present through TRICKS_PRESENT_FD, as the game does. Nothing a
// window's first frame needs is left out, so the game's start over this
// one's is what the game itself adds.
#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

int main(int, char**) {
    // The software renderer shows its frames on the window's own surface,
    // as the game's does, not through an OpenGL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 540, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!renderer) return 1;
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 960, 540);
    if (!texture) return 1;
    std::vector<Uint32> pixels(960 * 540);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xff000000u | static_cast<Uint32>(i * 2654435761u >> 8);
    SDL_UpdateTexture(texture, nullptr, pixels.data(), 960 * 4);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    if (const char* fd = std::getenv("TRICKS_PRESENT_FD")) {
        const char line[] = "presented\n";
        if (write(std::atoi(fd), line, sizeof line - 1) < 0) return 1;
    }
    for (SDL_Event e;;) {  // until first_present ends it
        if (SDL_WaitEvent(&e) && e.type == SDL_QUIT) break;
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
