// The floor under the app's start-up: everything the headless app needs from SDL to show a frame
// and nothing else. It makes the same kind of drawing target (a software renderer on a 900 x 1600
// ARGB surface), clears and presents one frame, and exits. Like the headless app it starts no
// SDL subsystem: the software renderer needs none.
#include <SDL.h>

#include <cstdio>

int main() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 900, 1600, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        std::fprintf(stderr, "sdl_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        std::fprintf(stderr, "sdl_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 38, 38, 46, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    SDL_Quit();
    return 0;
}
