#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Backend.h"

// A backend with no window and no sound device: events are queued by a test or tool and
// delivered at the next frame, sounds and opened addresses are recorded, the clock is virtual.
class HeadlessBackend final : public Backend {
  public:
    explicit HeadlessBackend(Vec2i screen = {1136, 640}) : screen_(screen) {}

    Vec2i ScreenSize() const override { return screen_; }
    bool PumpEvents(InputState& input) override;
    void Draw(const DrawList& frame) override;
    void PlaySound(const SoundClip& clip) override;
    std::string SystemLanguage() const override { return language_; }
    bool OpenURL(std::string_view url) override;
    double NowSeconds() const override { return clock_; }
    void SleepUntil(double seconds) override;

    void SetScreenSize(Vec2i size) { screen_ = size; }
    void SetSystemLanguage(std::string language) { language_ = std::move(language); }
    // Queues a change of the input, applied in order at the next frame's event pump.
    void Queue(std::function<void(InputState&)> event) { events_.push_back(std::move(event)); }
    void RequestClose() { closeRequested_ = true; }
    void AdvanceClock(double seconds) { clock_ += seconds; }

    const std::vector<std::string>& PlayedSounds() const { return playedSounds_; }
    const std::vector<std::string>& OpenedUrls() const { return openedUrls_; }
    void ClearRecords() {
        playedSounds_.clear();
        openedUrls_.clear();
    }

  private:
    Vec2i screen_;
    std::string language_ = "en";
    std::vector<std::function<void(InputState&)>> events_;
    std::vector<std::function<void(InputState&)>> delivering_;
    std::vector<std::string> playedSounds_;
    std::vector<std::string> openedUrls_;
    bool closeRequested_ = false;
    double clock_ = 0.0;
};
