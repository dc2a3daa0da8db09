#pragma once

#include <string>
#include <vector>

#include "ads/QueuedAdService.h"

// An ad service for tests and the simulator. It records every call the game makes, as lines
// such as "Start tolvena01", "CreateInterstitial tolvenainterst01", "Load tolvenainterst01",
// and answers only when told to (or automatically, when so set). Answers are queued like a
// real service's and delivered by Poll().
class ScriptedAdService final : public QueuedAdService {
  public:
    enum class StartAnswer { Manual, Succeed, Fail };

    ScriptedAdService();

    // How each Start is answered: left pending (default) or at once (queued for Poll).
    void SetStartAnswer(StartAnswer answer) { startAnswer_ = answer; }
    // When on, every Load is answered with Loaded, and every Show with Displayed and Closed
    // after a delivered load, else with DisplayFailed.
    void SetAutoRespond(bool on) { autoRespond_ = on; }

    // Answers the oldest pending Start; false when none is pending.
    bool CompleteStart();
    bool FailStart(AdError error = {509, "no network"});
    int PendingStarts() const { return pendingStarts_; }

    // Queues an event on an interstitial (the last one created when no index is given);
    // false when there is no such interstitial or it was destroyed.
    bool Fire(InterstitialEvent event, AdError error = {});
    bool FireOn(std::size_t index, InterstitialEvent event, AdError error = {});

    const std::vector<std::string>& Calls() const { return calls_; }
    // Calls whose line starts with the text, e.g. CountCalls("Load").
    int CountCalls(std::string_view prefix) const;
    std::size_t LiveInterstitialCount() const;

    void SetInitializationHandlers(StartCompleted completed, StartFailed failed) override;
    void ClearInitializationHandlers() override;
    void Start(std::string_view appKey, std::string_view userId = {}) override;

  private:
    void OnCreate(Slot& slot) override;
    void OnSetHandlers(Slot& slot) override;
    void OnLoad(Slot& slot) override;
    void OnShow(Slot& slot, std::string_view placementName) override;
    void OnDestroy(Slot& slot) override;
    void Record(std::string line) { calls_.push_back(std::move(line)); }

    StartAnswer startAnswer_ = StartAnswer::Manual;
    bool autoRespond_ = false;
    int pendingStarts_ = 0;
    std::string lastAppKey_;
    std::vector<std::string> calls_;
};
