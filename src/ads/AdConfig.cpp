/*
 * Copies the ad identifiers out of a deployment configuration at construction, so later changes to
 * that configuration do not reach them.
 */
#include "ads/AdConfig.h"

AdConfig::AdConfig() : AdConfig(DeploymentConfig{}) {}

AdConfig::AdConfig(const DeploymentConfig& deployment)
    : AppKey(deployment.adAppKey),
      InterstitalAdUnitId(deployment.interstitialAdUnitId),
      BannerAdUnitId(deployment.bannerAdUnitId),
      RewardedVideoAdUnitId(deployment.rewardedVideoAdUnitId),
      OnlineAppKey(deployment.onlineAdAppKey) {}
