/*
 * Turns calls on an ad into hooks for a concrete service and hands the results back later through
 * a queue. Each interstitial shares a Slot with the service: the game's side writes handlers and
 * placement into it, and queued events read them when Poll runs. Nothing is delivered without
 * Poll. Destroying an ad marks its slot, which silences both later calls and events already
 * queued.
 */
#include "ads/QueuedAdService.h"

#include <functional>

class QueuedAdService::Interstitial final : public InterstitialAd {
  public:
    // The base is initialised first, so slot->adUnitId is read before slot is moved from.
    Interstitial(std::weak_ptr<QueuedAdService*> service, std::shared_ptr<Slot> slot)
        : InterstitialAd(slot->adUnitId), service_(std::move(service)), slot_(std::move(slot)) {}
    ~Interstitial() override { Destroy(); }

    void SetHandlers(InterstitialHandlers handlers) override {
        if (QueuedAdService* service = Live()) {
            slot_->handlers = std::move(handlers);
            service->OnSetHandlers(*slot_);
        }
    }
    void Load() override {
        if (QueuedAdService* service = Live()) {
            service->OnLoad(*slot_);
        }
    }
    void Show(std::string_view placementName) override {
        if (QueuedAdService* service = Live()) {
            slot_->placementName = std::string(placementName);
            service->OnShow(*slot_, placementName);
        }
    }
    // Safe to repeat: once the slot is marked, Live returns null, so OnDestroy runs at most once
    // even when the destructor follows an explicit call.
    void Destroy() override {
        if (QueuedAdService* service = Live()) {
            slot_->destroyed = true;
            slot_->handlers = {};
            service->OnDestroy(*slot_);
        }
        // Marks the slot also when the service is already gone and the branch above was skipped.
        slot_->destroyed = true;
    }

  private:
    QueuedAdService* Live() const {
        if (slot_->destroyed) {
            return nullptr;
        }
        const auto service = service_.lock();
        return service ? *service : nullptr;
    }

    std::weak_ptr<QueuedAdService*> service_;
    std::shared_ptr<Slot> slot_;
};

QueuedAdService::QueuedAdService(std::string networkName)
    : networkName_(std::move(networkName)), self_(std::make_shared<QueuedAdService*>(this)) {}

// self_ is declared last and so destroyed first: an interstitial released by a handler in queue_
// or slots_ already finds no service.
QueuedAdService::~QueuedAdService() = default;

void QueuedAdService::SetInitializationHandlers(StartCompleted completed, StartFailed failed) {
    completed_ = std::move(completed);
    failed_ = std::move(failed);
}

void QueuedAdService::ClearInitializationHandlers() {
    completed_ = {};
    failed_ = {};
}

std::unique_ptr<InterstitialAd> QueuedAdService::CreateInterstitial(std::string_view adUnitId) {
    auto slot = std::make_shared<Slot>();
    // The size before the push is the slot's position: the first two ads get 0 and 1. QueueEvent
    // relies on this, so slots are not erased.
    slot->index = slots_.size();
    slot->adUnitId = std::string(adUnitId);
    slots_.push_back(slot);
    // Runs once the slot is in slots_, so an override can already queue events for it.
    OnCreate(*slot);
    return std::make_unique<Interstitial>(self_, slot);
}

void QueuedAdService::OnCreate(Slot&) {}
void QueuedAdService::OnSetHandlers(Slot&) {}
void QueuedAdService::OnDestroy(Slot&) {}

void QueuedAdService::Poll() {
    // Callbacks queued while delivering (a handler that loads again) wait for the next Poll.
    std::vector<std::function<void()>> batch;
    batch.swap(queue_);
    for (const auto& deliver : batch) {
        deliver();
    }
}

void QueuedAdService::QueueStartCompleted(AdSdkConfiguration configuration) {
    queue_.push_back([this, configuration = std::move(configuration)] {
        // A copy, so a handler that clears the handlers does not destroy itself mid-call.
        StartCompleted handler = completed_;
        if (handler) {
            handler(configuration);
        }
    });
}

void QueuedAdService::QueueStartFailed(AdError error) {
    queue_.push_back([this, error = std::move(error)] {
        StartFailed handler = failed_;
        if (handler) {
            handler(error);
        }
    });
}

void QueuedAdService::QueueEvent(const Slot& target, InterstitialEvent event, AdError error) {
    // Takes shared ownership, which keeps the slot alive until delivery.
    auto slot = slots_.at(target.index);
    queue_.push_back([slot, event, error = std::move(error), network = networkName_] {
        if (slot->destroyed) {
            return;
        }
        // A copy, so a handler that destroys the ad does not destroy itself mid-call.
        const InterstitialHandlers h = slot->handlers;
        // The placement is read at delivery: after Show("a") and Show("b") with no Poll between,
        // events queued by both report "b".
        const AdInfo info{slot->adUnitId, network, slot->placementName};
        auto call = [](const auto& handler, const auto&... args) {
            if (handler) {
                handler(args...);
            }
        };
        switch (event) {
            case InterstitialEvent::Loaded:
                slot->loaded = true;
                return call(h.onAdLoaded, info);
            case InterstitialEvent::LoadFailed:
                return call(h.onAdLoadFailed, error);
            case InterstitialEvent::Displayed:
                // Changed before the handler runs, so a Load or Show made inside it meets the new
                // state.
                slot->loaded = false;
                return call(h.onAdDisplayed, info);
            case InterstitialEvent::DisplayFailed:
                return call(h.onAdDisplayFailed, info, error);
            case InterstitialEvent::Clicked:
                return call(h.onAdClicked, info);
            case InterstitialEvent::Closed:
                return call(h.onAdClosed, info);
            case InterstitialEvent::InfoChanged:
                return call(h.onAdInfoChanged, info);
        }
    });
}
