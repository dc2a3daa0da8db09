#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "backends/sdl/AssetResolver.h"

struct Mix_Chunk;

// Sound effects through SDL_mixer. Without an audio device the game runs silent: Start logs
// the reason once and Play does nothing.
class SdlAudio {
  public:
    explicit SdlAudio(const AssetResolver& resolver);
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool Start();
    // Plays the sound at `assetPath` ("Sounds/flip") on a free channel; loads it on first use.
    // The device runs again if it was paused.
    void Play(std::string_view assetPath);
    // Once a frame: pauses the device while no sound plays, so that its thread mixes nothing.
    void Update();
    // Whether the device is open and paused.
    bool Paused() const { return paused_; }

  private:
    Mix_Chunk* Chunk(std::string_view assetPath);
    void SetPaused(bool paused);

    const AssetResolver& resolver_;
    bool running_ = false;
    bool subsystem_ = false;
    unsigned device_ = 0;  // the mixer's device; 0 when it cannot be told apart
    bool paused_ = false;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // nullptr: missing, not retried
};
