#pragma once

#include <string>

// Owns SDL's global start-up: the video and event subsystems, SDL_image (PNG, SVG) and SDL_ttf.
// Audio is started separately by SdlAudio, which may fail without stopping the game.
// Instances may overlap (tests, tools): the first starts the libraries, the last one to go
// shuts them down. Game thread only.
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
    static int live_;  // instances that started the libraries
    bool ok_ = false;
    std::string error_;
};
