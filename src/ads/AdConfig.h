#pragma once

#include <string>

#include "platform/DeploymentConfig.h"

// The ad service's identifiers, read-only, from the deployment settings. Each is a field and
// a method returning the same value. OnlineAppKey is the online match's own app key.
class AdConfig {
  public:
    AdConfig();  // the deployment defaults
    explicit AdConfig(const DeploymentConfig& deployment);

    const std::string AppKey;
    const std::string InterstitalAdUnitId;
    const std::string BannerAdUnitId;
    const std::string RewardedVideoAdUnitId;
    const std::string OnlineAppKey;

    const std::string& GetAppKey() const { return AppKey; }
    const std::string& GetInterstitialAdUnitId() const { return InterstitalAdUnitId; }
    const std::string& GetBannerAdUnitId() const { return BannerAdUnitId; }
    const std::string& GetRewardedVideoAdUnitId() const { return RewardedVideoAdUnitId; }
    const std::string& GetOnlineAppKey() const { return OnlineAppKey; }
};
