#pragma once

#include "ads/QueuedAdService.h"

// The ad service of the desktop game. There is no ad network on the desktop: every start
// fails, so the match creates no interstitial and plays with no ad and no message. Should an
// interstitial be created anyway, its loads and shows fail too.
class DesktopAdService final : public QueuedAdService {
  public:
    static constexpr int kNoAdNetwork = 1;
    static constexpr int kNoFill = 2;
    static constexpr int kNotLoaded = 3;

    DesktopAdService();

    void Start(std::string_view appKey, std::string_view userId = {}) override;

  private:
    void OnLoad(Slot& slot) override;
    void OnShow(Slot& slot, std::string_view placementName) override;
};
