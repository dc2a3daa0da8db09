#include "backends/sdl/SdlSystem.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstring>

int SdlSystem::live_ = 0;

SdlSystem::SdlSystem() {
    if (live_ > 0) {
        ++live_;
        ok_ = true;
        return;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    // The click that brings the window to the front also plays.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Touch and mouse are delivered separately; the game maps both itself.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The software renderer draws into the window's surface: it is shown through the windowing
    // system's shared memory, not uploaded to an OpenGL texture, which without a graphics card
    // costs more than the drawing itself. The environment may still ask otherwise.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        error_ = std::string("SDL could not start: ") + SDL_GetError();
        SDL_Quit();
        return;
    }
    int wanted = IMG_INIT_PNG;
    if ((IMG_Init(wanted) & wanted) != wanted) {
        error_ = std::string("SDL_image could not start: ") + IMG_GetError();
        IMG_Quit();
        SDL_Quit();
        return;
    }
    if (TTF_Init() != 0) {
        error_ = std::string("SDL_ttf could not start: ") + TTF_GetError();
        IMG_Quit();
        SDL_Quit();
        return;
    }
    live_ = 1;
    ok_ = true;
}

SdlSystem::~SdlSystem() {
    if (!ok_ || --live_ > 0) {
        return;
    }
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
}

bool SdlSystem::HeadlessDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) {
        driver = SDL_getenv("SDL_VIDEODRIVER");
    }
    return driver != nullptr &&
           (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}
