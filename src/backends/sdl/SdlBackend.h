#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "backends/sdl/AssetResolver.h"
#include "backends/sdl/SdlSystem.h"
#include "backends/sdl/SdlWindow.h"
#include "engine/Backend.h"

class SdlAudio;
class SdlDrawer;
class SdlText;
class SdlTextureCache;

struct SdlBackendSettings {
    WindowSettings window;
    std::filesystem::path assetDir;  // the game's assets/ folder
    // The player's data folder; its deck/ folder may replace card faces.
    std::optional<std::filesystem::path> dataDir;
    bool audio = true;
};

// The engine's window backend on SDL2: a resizable high-DPI window (or an off-screen surface),
// SVG and PNG sprites, SDL_ttf texts, SDL_mixer sounds, mouse, touch and keyboard input.
// F11 (or Alt+Enter) toggles full screen.
class SdlBackend final : public Backend {
  public:
    static std::unique_ptr<SdlBackend> Create(const SdlBackendSettings& settings,
                                              std::string& error);
    ~SdlBackend() override;

    Vec2i ScreenSize() const override;
    bool PumpEvents(InputState& input) override;
    void Draw(const DrawList& frame) override;
    void PlaySound(const SoundClip& clip) override;
    Vec2 MeasureText(std::string_view text, float size) const override;
    std::string SystemLanguage() const override;
    bool OpenURL(std::string_view url) override;
    double NowSeconds() const override;
    void SleepUntil(double seconds) override;
    // SDL_WaitEventTimeout: sleeps in the event queue, so any event ends the wait.
    void WaitForInput(double seconds) override;
    bool WantsRedraw() const override;

    // The next drawn frame is also written to this PNG file, before it is shown.
    void CaptureNextFrame(std::filesystem::path file);
    // Result of the last capture: true when written; the error text otherwise.
    bool CaptureDone() const { return captureDone_; }
    const std::string& CaptureError() const { return captureError_; }

    SdlWindow& Window() { return *window_; }
    SdlTextureCache& Textures() { return *textures_; }
    SdlDrawer& Drawer() { return *drawer_; }
    const AssetResolver& Assets() const { return resolver_; }

    // The two-letter language of a locale name such as "es_ES.UTF-8"; "en" when unclear.
    static std::string LanguageOf(std::string_view locale);

  private:
    explicit SdlBackend(const SdlBackendSettings& settings);
    Vec2 ToScreenPixels(float windowX, float windowY) const;
    int TouchSlot(long long fingerId);

    SdlSystem system_;  // first member: SDL starts before and stops after everything else
    AssetResolver resolver_;
    std::unique_ptr<SdlWindow> window_;
    std::unique_ptr<SdlTextureCache> textures_;
    std::unique_ptr<SdlText> text_;
    std::unique_ptr<SdlDrawer> drawer_;
    std::unique_ptr<SdlAudio> audio_;
    std::unordered_map<long long, int> touchSlots_;
    int nextTouchSlot_ = 0;
    bool uncovered_ = false;  // a window event since the last frame drawn asks for a redraw
    std::optional<std::filesystem::path> capture_;
    bool captureDone_ = false;
    std::string captureError_;
};
