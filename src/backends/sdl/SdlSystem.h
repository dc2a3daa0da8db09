#pragma once

#include <string>

// Owns SDL's global start-up: the video and event subsystems, SDL_image (PNG, SVG) and SDL_ttf.
// Audio is started separately by SdlAudio, which may fail without stopping the game.
// One instance per process; destroying it shuts everything down.
class SdlSystem {
  public:
    SdlSystem();
    ~SdlSystem();
    SdlSystem(const SdlSystem&) = delete;
    SdlSystem& operator=(const SdlSystem&) = delete;

    bool Ok() const { return ok_; }
    const std::string& Error() const { return error_; }
    // True when SDL runs without a display (SDL_VIDEODRIVER=dummy or "offscreen").
    static bool HeadlessDriver();

  private:
    bool ok_ = false;
    bool ttf_ = false;
    bool img_ = false;
    std::string error_;
};
