/*
 * Runs queued input changes on the caller's thread, records requests, and sleeps by moving its
 * clock forward without waiting.
 */
#include "backends/headless/HeadlessBackend.h"

bool HeadlessBackend::PumpEvents(InputState& input) {
    // Swapping first lets an event queue another without disturbing this loop; the new one waits
    // for the next call.
    delivering_.swap(events_);
    for (auto& event : delivering_) {
        event(input);
    }
    delivering_.clear();
    return !closeRequested_;
}

void HeadlessBackend::Draw(const DrawList&) {}

void HeadlessBackend::PlaySound(const SoundClip& clip) {
    playedSounds_.push_back(clip.path);
}

bool HeadlessBackend::OpenURL(std::string_view url) {
    openedUrls_.emplace_back(url);
    return true;
}

void HeadlessBackend::SleepUntil(double seconds) {
    if (seconds > clock_) {
        clock_ = seconds;
    }
}
