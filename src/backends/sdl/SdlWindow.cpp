/*
 * Sets up what the game draws on and brings finished frames to the screen or into a PNG. Create
 * makes either a window with a renderer or, off-screen, a memory surface with a software renderer.
 * Later methods tell the two apart by window_, which stays null off-screen, and target_, which
 * stays null with a window. keepsFrame_, settled once in Create, decides whether Present may show
 * parts of a frame.
 */
#include "backends/sdl/SdlWindow.h"

#include <SDL.h>
#include <SDL_image.h>

#include "backends/sdl/SdlSystem.h"
#include "platform/Log.h"

// An early return destroys the half-built object, and the destructor frees just the parts that
// were made. The error text is put together first, while SDL_GetError still tells of the failed
// call.
std::unique_ptr<SdlWindow> SdlWindow::Create(const WindowSettings& settings, std::string& error) {
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    if (settings.offscreen || SdlSystem::HeadlessDriver()) {
        w->target_ = SDL_CreateRGBSurfaceWithFormat(0, settings.width, settings.height, 32,
                                                    SDL_PIXELFORMAT_ARGB8888);
        if (w->target_ == nullptr) {
            error = std::string("cannot make the off-screen surface: ") + SDL_GetError();
            return nullptr;
        }
        w->renderer_ = SDL_CreateSoftwareRenderer(w->target_);
        if (w->renderer_ == nullptr) {
            error = std::string("cannot make the software renderer: ") + SDL_GetError();
            return nullptr;
        }
        // SDL fills and lines overwrite by default; with blending a half-transparent colour mixes
        // with what is already drawn.
        SDL_SetRenderDrawBlendMode(w->renderer_, SDL_BLENDMODE_BLEND);
        w->keepsFrame_ = true;
        return w;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    w->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, settings.width, settings.height, flags);
    if (w->window_ == nullptr) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(w->window_, 320, 180);
    // Index -1 takes the first driver that supports the flags; when there is none the result is
    // null and the software renderer is tried.
    w->renderer_ =
        SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (w->renderer_ == nullptr) {
        Log::Warning(std::string("no accelerated renderer (") + SDL_GetError() +
                     "); using the software renderer");
        w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (w->renderer_ == nullptr) {
        error = std::string("cannot make a renderer: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(w->renderer_, SDL_BLENDMODE_BLEND);
    // SDL's software renderer for a window draws straight into the window's surface.
    SDL_RendererInfo info;
    // The query fills info when it returns 0, so the flags are tested after that check.
    w->keepsFrame_ =
        SDL_GetRendererInfo(w->renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    return w;
}

// The renderer goes first because it draws into the window or the surface freed after it.
SdlWindow::~SdlWindow() {
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    if (target_ != nullptr) {
        SDL_FreeSurface(target_);
    }
}

int SdlWindow::PixelWidth() const {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int SdlWindow::PixelHeight() const {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

float SdlWindow::PixelsPerPointX() const {
    if (window_ == nullptr) {
        return 1.0f;
    }
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // A window 1136 points wide with 2272 pixels of output gives 2.0; a width of 0 gives 1 instead
    // of a division by zero.
    return w > 0 ? static_cast<float>(PixelWidth()) / static_cast<float>(w) : 1.0f;
}

float SdlWindow::PixelsPerPointY() const {
    if (window_ == nullptr) {
        return 1.0f;
    }
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return h > 0 ? static_cast<float>(PixelHeight()) / static_cast<float>(h) : 1.0f;
}

std::uint32_t SdlWindow::PixelFormat() const {
    if (target_ != nullptr) {
        return target_->format->format;
    }
    // SDL does not allow a window's surface to be mixed with an accelerated renderer, so it is
    // asked for only when the software renderer already draws into it.
    SDL_Surface* surface = keepsFrame_ ? SDL_GetWindowSurface(window_) : nullptr;
    return surface != nullptr ? surface->format->format : 0;
}

void SdlWindow::ToggleFullscreen() {
    if (window_ == nullptr) {
        return;
    }
    Uint32 next = IsFullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (SDL_SetWindowFullscreen(window_, next) != 0) {
        Log::Warning(std::string("cannot switch full screen: ") + SDL_GetError());
    }
}

void SdlWindow::SetIcon(SDL_Surface* icon) {
    if (window_ != nullptr && icon != nullptr) {
        SDL_SetWindowIcon(window_, icon);
    }
}

bool SdlWindow::IsFullscreen() const {
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so this test also
    // finds the mode that ToggleFullscreen sets.
    return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlWindow::Present(const std::optional<std::vector<SDL_Rect>>& areas) {
    if (!areas || !keepsFrame_ || window_ == nullptr) {
        SDL_RenderPresent(renderer_);
        return;
    }
    // The software renderer's present shows the whole surface; a few rectangles cost far less.
    SDL_RenderFlush(renderer_);
    // The flush has carried out the queued drawing, so the surface is complete here. An empty list
    // means nothing changed and shows nothing; a failed update falls back to presenting the whole
    // frame.
    if (!areas->empty() && SDL_UpdateWindowSurfaceRects(window_, areas->data(),
                                                        static_cast<int>(areas->size())) != 0) {
        SDL_RenderPresent(renderer_);
    }
}

SDL_Surface* SdlWindow::ReadPixels() const {
    int w = PixelWidth();
    int h = PixelHeight();
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (shot == nullptr) {
        return nullptr;
    }
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels,
                             shot->pitch) != 0) {
        SDL_FreeSurface(shot);
        return nullptr;
    }
    return shot;
}

bool SdlWindow::SaveScreenshot(const std::filesystem::path& file, std::string& error) const {
    SDL_Surface* shot = ReadPixels();
    if (shot == nullptr) {
        error = std::string("cannot read the frame: ") + SDL_GetError();
        return false;
    }
    // Opaque: the frame is what the player sees, whatever alpha the renderer left.
    SDL_SetSurfaceBlendMode(shot, SDL_BLENDMODE_NONE);
    auto* px = static_cast<Uint8*>(shot->pixels);
    for (int y = 0; y < shot->h; ++y) {
        Uint8* row = px + static_cast<std::ptrdiff_t>(y) * shot->pitch;
        for (int x = 0; x < shot->w; ++x) {
            // RGBA32 keeps alpha in the fourth byte on any byte order: for x = 2 that is byte 11
            // of the row. Rows are stepped by pitch, which may exceed w * 4.
            row[x * 4 + 3] = 255;
        }
    }
    bool ok = IMG_SavePNG(shot, file.string().c_str()) == 0;
    if (!ok) {
        error = std::string("cannot write ") + file.string() + ": " + IMG_GetError();
    }
    SDL_FreeSurface(shot);
    return ok;
}
