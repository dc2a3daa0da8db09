#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL_rect.h>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

struct WindowSettings {
    std::string title = "Tolvena";
    int width = 1136;  // window size in screen points
    int height = 640;
    bool fullscreen = false;
    // Render into a surface with the software renderer and open no window (tests,
    // screenshots without a display). Chosen automatically under SDL's dummy video driver.
    bool offscreen = false;
};

// The game's window and renderer: resizable, high-DPI aware, F11 toggles full screen.
// Off-screen it renders to a memory surface of the requested size.
class SdlWindow {
  public:
    static std::unique_ptr<SdlWindow> Create(const WindowSettings& settings, std::string& error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SDL_Renderer* Renderer() const { return renderer_; }
    bool Offscreen() const { return window_ == nullptr; }

    // Drawable size in pixels (larger than the window's size in points on high-DPI screens).
    int PixelWidth() const;
    int PixelHeight() const;
    // Pixels per screen point (1 unless high-DPI); input arrives in points.
    float PixelsPerPointX() const;
    float PixelsPerPointY() const;

    void ToggleFullscreen();
    void SetIcon(SDL_Surface* icon);
    bool IsFullscreen() const;
    // Whether the renderer's target holds the last frame drawn until the next one is drawn
    // over it: the software renderer, which draws into the window's surface or the off-screen
    // one. Then a frame may draw only what changed.
    bool KeepsFrame() const { return keepsFrame_; }
    // The pixel format of the surface a software renderer draws into; 0 when unknown.
    std::uint32_t PixelFormat() const;
    // Shows the frame: only `areas` of it when given and the target keeps its frames.
    void Present(const std::optional<std::vector<SDL_Rect>>& areas = std::nullopt);
    // Writes what the renderer holds now (the frame before Present) as PNG.
    bool SaveScreenshot(const std::filesystem::path& file, std::string& error) const;
    // A copy of the current frame (RGBA32); the caller frees it with SDL_FreeSurface.
    SDL_Surface* ReadPixels() const;

  private:
    SdlWindow() = default;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* target_ = nullptr;  // off-screen only
    bool keepsFrame_ = false;
};
