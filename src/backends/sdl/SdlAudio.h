#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "backends/sdl/AssetResolver.h"

struct Mix_Chunk;

// Sound effects through SDL_mixer. Without an audio device the game runs silent: Start logs
// the reason once and Play does nothing. At rest the device is paused, and closed after a few
// seconds of silence (a paused device's thread still wakes for every buffer); the next sound
// opens it again.
class SdlAudio {
  public:
    explicit SdlAudio(const AssetResolver& resolver);
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool Start();
    // Plays the sound at `assetPath` ("Sounds/flip") on a free channel; loads it on first use.
    // The device runs again if it was paused, and opens again if it was closed at rest.
    void Play(std::string_view assetPath);
    // Once a frame, with a monotonic clock in seconds: pauses the device while no sound plays,
    // so that its thread mixes nothing, and closes it after kCloseAfterSeconds of silence.
    void Update(double seconds);
    // Whether the device is open and paused.
    bool Paused() const { return paused_; }
    // Whether the device is open.
    bool DeviceOpen() const { return running_; }

    static constexpr double kCloseAfterSeconds = 3.0;

  private:
    bool OpenDevice();
    void CloseDevice();
    Mix_Chunk* Chunk(std::string_view assetPath);
    void SetPaused(bool paused);

    const AssetResolver& resolver_;
    bool running_ = false;  // the device is open
    bool resting_ = false;  // closed after a silence; the next sound opens it
    std::optional<double> silentSince_;
    bool subsystem_ = false;
    unsigned device_ = 0;  // the mixer's device; 0 when it cannot be told apart
    bool paused_ = false;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // nullptr: missing, not retried
};
