/*
 * Turns the ad service's reports and event kinds into readable text. The ToString methods join
 * their fields into a new string without quoting or escaping them, so the result is for reading,
 * not parsing. InterstitialEventName returns literals that the caller need not free.
 */
#include "platform/AdService.h"

std::string AdInfo::ToString() const {
    return "{adUnitId: " + adUnitId + ", adNetwork: " + adNetwork +
           ", placement: " + placementName + "}";
}

std::string AdError::ToString() const {
    return "{code: " + std::to_string(code) + ", message: " + message + "}";
}

std::string AdSdkConfiguration::ToString() const {
    return "{appKey: " + appKey + "}";
}

const char* InterstitialEventName(InterstitialEvent event) {
    switch (event) {
        case InterstitialEvent::Loaded:
            return "OnAdLoaded";
        case InterstitialEvent::LoadFailed:
            return "OnAdLoadFailed";
        case InterstitialEvent::Displayed:
            return "OnAdDisplayed";
        case InterstitialEvent::DisplayFailed:
            return "OnAdDisplayFailed";
        case InterstitialEvent::Clicked:
            return "OnAdClicked";
        case InterstitialEvent::Closed:
            return "OnAdClosed";
        case InterstitialEvent::InfoChanged:
            return "OnAdInfoChanged";
    }
    // Reached only by a value outside the seven enumerators.
    return "?";
}
