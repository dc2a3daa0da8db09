#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/AdService.h"

// The common part of the ad services that run in-process: handlers, the queue of callbacks
// that Poll delivers, and interstitials that fall silent once destroyed. A concrete service
// decides how to answer Start, Load and Show by queueing events.
class QueuedAdService : public AdService {
  public:
    // `networkName` is reported in every AdInfo.
    explicit QueuedAdService(std::string networkName);
    ~QueuedAdService() override;

    void SetInitializationHandlers(StartCompleted completed, StartFailed failed) override;
    void ClearInitializationHandlers() override;
    std::unique_ptr<InterstitialAd> CreateInterstitial(std::string_view adUnitId) override;
    void Poll() override;

    // Callbacks waiting for the next Poll.
    std::size_t PendingCallbacks() const { return queue_.size(); }

  protected:
    // What a service knows about one interstitial it handed out.
    struct Slot {
        std::size_t index = 0;  // creation order
        std::string adUnitId;
        std::string placementName;  // of the last Show
        InterstitialHandlers handlers;
        bool destroyed = false;
        bool loaded = false;
    };

    // The game's calls on an interstitial, after they are recorded by the base.
    virtual void OnCreate(Slot& slot);
    virtual void OnSetHandlers(Slot& slot);
    virtual void OnLoad(Slot& slot) = 0;
    virtual void OnShow(Slot& slot, std::string_view placementName) = 0;
    virtual void OnDestroy(Slot& slot);

    void QueueStartCompleted(AdSdkConfiguration configuration);
    void QueueStartFailed(AdError error);
    // Queues an interstitial event; Loaded marks the slot loaded, Displayed uses up the ad.
    void QueueEvent(const Slot& slot, InterstitialEvent event, AdError error = {});

    // Every interstitial handed out, in creation order, destroyed ones included.
    const std::vector<std::shared_ptr<Slot>>& Slots() const { return slots_; }

  private:
    class Interstitial;

    std::string networkName_;
    StartCompleted completed_;
    StartFailed failed_;
    std::vector<std::function<void()>> queue_;
    std::vector<std::shared_ptr<Slot>> slots_;
    // Interstitials hold a weak copy so calls after the service is gone do nothing.
    std::shared_ptr<QueuedAdService*> self_;
};
