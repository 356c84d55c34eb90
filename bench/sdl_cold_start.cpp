// The floor for `quillmarsh screenshot`'s cold start: what any SDL program must do to write a
// picture of the game's art. Dummy video, the software renderer on a 1280x720 surface, the
// sprite atlas loaded through SDL_image, one frame (a clear and the atlas copied), and the frame
// saved as a PNG. Time it from outside, next to the game's own command:
//   /usr/bin/time -v build/bench/bench/sdl_cold_start assets/Sprites/Game.png /tmp/floor.png

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ATLAS.png OUT.png\n", argv[0]);
        return 2;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        std::fprintf(stderr, "cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    int status = 1;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    SDL_Texture* atlas = renderer ? IMG_LoadTexture(renderer, argv[1]) : nullptr;
    if (atlas) {
        SDL_SetRenderDrawColor(renderer, 143, 199, 237, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, atlas, nullptr, nullptr);
        SDL_Surface* shot =
            SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGBA32);
        if (shot &&
            SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels,
                                 shot->pitch) == 0 &&
            IMG_SavePNG(shot, argv[2]) == 0) {
            status = 0;
        }
        SDL_FreeSurface(shot);
    }
    if (status != 0) {
        std::fprintf(stderr, "cannot draw the picture: %s\n", SDL_GetError());
    }
    if (atlas) {
        SDL_DestroyTexture(atlas);
    }
    if (renderer) {
        SDL_DestroyRenderer(renderer);
    }
    SDL_FreeSurface(target);
    IMG_Quit();
    SDL_Quit();
    return status;
}
