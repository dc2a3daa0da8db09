#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The ad mediation service: started once with an app key, it then hands out interstitial ads.
//
// Every callback runs on the game thread: events are queued and delivered by Poll(), called
// once per frame by the frame loop before the scenes' frame steps, or by the controller that
// uses the service at the start of its own frame step (tests call it themselves). Extra calls
// are harmless: each delivers what is queued. Nothing blocks; a failure is only ever reported
// through a callback.
//
// Use from a scene controller (SceneController of the match against the CPU):
//
//     // scene start
//     ads.SetInitializationHandlers(
//         [this](const AdSdkConfiguration& c) { SdkInitializationCompletedEvent(c); },
//         [this](const AdError& e) { SdkInitializationFailedEvent(e); });
//     ads.Start(adConfig.GetAppKey());
//
//     // EnableAds(), from SdkInitializationCompletedEvent
//     interstitialAd = ads.CreateInterstitial(adConfig.GetInterstitialAdUnitId());
//     interstitialAd->SetHandlers({
//         .onAdLoaded = [this](const AdInfo& i) { InterstitialOnAdLoadedEvent(i); },
//         ...the other six...
//     });
//     enableAds = true;
//
//     // LoadAd() / ShowAd(): skipped while interstitialAd is null
//     if (interstitialAd) interstitialAd->Load();
//     if (interstitialAd) interstitialAd->Show();
//
//     // teardown
//     ads.ClearInitializationHandlers();
//     if (interstitialAd) interstitialAd->Destroy();
//
// After ClearInitializationHandlers, or after an interstitial's Destroy (or destruction), no
// callback of it runs again, even one already queued, so handlers may capture `this`.

// What the service reports about an ad.
struct AdInfo {
    std::string adUnitId;
    std::string adNetwork;
    std::string placementName;
    std::string ToString() const;
};

struct AdError {
    int code = 0;
    std::string message;
    std::string ToString() const;
};

// What the service reports when it has started.
struct AdSdkConfiguration {
    std::string appKey;
    std::string ToString() const;
};

// The seven events of an interstitial ad, in the order of InterstitialHandlers.
enum class InterstitialEvent {
    Loaded,
    LoadFailed,
    Displayed,
    DisplayFailed,
    Clicked,
    Closed,
    InfoChanged
};

const char* InterstitialEventName(InterstitialEvent event);

// One handler per event; unset handlers are skipped.
struct InterstitialHandlers {
    std::function<void(const AdInfo&)> onAdLoaded;
    std::function<void(const AdError&)> onAdLoadFailed;
    std::function<void(const AdInfo&)> onAdDisplayed;
    std::function<void(const AdInfo&, const AdError&)> onAdDisplayFailed;
    std::function<void(const AdInfo&)> onAdClicked;
    std::function<void(const AdInfo&)> onAdClosed;
    std::function<void(const AdInfo&)> onAdInfoChanged;
};

// One full-screen ad slot of an ad unit. Loading while a load is pending, or showing with no
// ad loaded, is the service's business: it answers with the matching failure event.
class InterstitialAd {
  public:
    virtual ~InterstitialAd() = default;

    const std::string& AdUnitId() const { return adUnitId_; }

    // Replaces the seven handlers.
    virtual void SetHandlers(InterstitialHandlers handlers) = 0;
    virtual void Load() = 0;
    // An empty placement name shows the ad unit's default placement.
    virtual void Show(std::string_view placementName = {}) = 0;
    // Releases the ad; afterwards calls do nothing and no event is delivered.
    virtual void Destroy() = 0;

  protected:
    explicit InterstitialAd(std::string adUnitId) : adUnitId_(std::move(adUnitId)) {}

  private:
    std::string adUnitId_;
};

class AdService {
  public:
    using StartCompleted = std::function<void(const AdSdkConfiguration&)>;
    using StartFailed = std::function<void(const AdError&)>;

    virtual ~AdService() = default;

    // The pair that receives the outcome of the next start; replaces any earlier pair.
    virtual void SetInitializationHandlers(StartCompleted completed, StartFailed failed) = 0;
    virtual void ClearInitializationHandlers() = 0;
    // Starts the service. Each call is answered exactly once, by one of the two handlers (as
    // registered when the answer is delivered). An empty user id means none.
    virtual void Start(std::string_view appKey, std::string_view userId = {}) = 0;
    // A new interstitial for the ad unit; never null.
    virtual std::unique_ptr<InterstitialAd> CreateInterstitial(std::string_view adUnitId) = 0;
    // Delivers the queued callbacks, in the order of their events.
    virtual void Poll() = 0;
};
