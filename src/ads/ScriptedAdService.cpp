/*
 * Stands in for an ad SDK by writing incoming calls to a list as text lines and queuing scripted
 * answers. Start raises a count of unanswered starts, and CompleteStart or FailStart lowers it,
 * called either from outside or by Start itself. The base class holds the interstitial slots and
 * calls the On... hooks, which record the call and, with auto-respond on, queue the events that
 * follow from it.
 */
#include "ads/ScriptedAdService.h"

#include <algorithm>

ScriptedAdService::ScriptedAdService() : QueuedAdService("scripted") {}

void ScriptedAdService::SetInitializationHandlers(StartCompleted completed, StartFailed failed) {
    Record("SetInitializationHandlers");
    QueuedAdService::SetInitializationHandlers(std::move(completed), std::move(failed));
}

void ScriptedAdService::ClearInitializationHandlers() {
    Record("ClearInitializationHandlers");
    QueuedAdService::ClearInitializationHandlers();
}

void ScriptedAdService::Start(std::string_view appKey, std::string_view userId) {
    std::string line = "Start " + std::string(appKey);
    if (!userId.empty()) {
        line += " user=" + std::string(userId);
    }
    Record(std::move(line));
    lastAppKey_ = std::string(appKey);
    // Counted before answering, because CompleteStart and FailStart refuse while the count is
    // zero.
    ++pendingStarts_;
    if (startAnswer_ == StartAnswer::Succeed) {
        CompleteStart();
    } else if (startAnswer_ == StartAnswer::Fail) {
        FailStart();
    }
}

bool ScriptedAdService::CompleteStart() {
    if (pendingStarts_ == 0) {
        return false;
    }
    --pendingStarts_;
    QueueStartCompleted({lastAppKey_});
    return true;
}

bool ScriptedAdService::FailStart(AdError error) {
    if (pendingStarts_ == 0) {
        return false;
    }
    --pendingStarts_;
    QueueStartFailed(std::move(error));
    return true;
}

bool ScriptedAdService::Fire(InterstitialEvent event, AdError error) {
    if (Slots().empty()) {
        return false;
    }
    // The newest slot is the target even if it was destroyed; FireOn then returns false and does
    // not fall back to an older live one.
    return FireOn(Slots().size() - 1, event, std::move(error));
}

bool ScriptedAdService::FireOn(std::size_t index, InterstitialEvent event, AdError error) {
    // Destroyed slots still take up an index, so the bounds check alone is not enough.
    if (index >= Slots().size() || Slots()[index]->destroyed) {
        return false;
    }
    QueueEvent(*Slots()[index], event, std::move(error));
    return true;
}

int ScriptedAdService::CountCalls(std::string_view prefix) const {
    return static_cast<int>(
        std::count_if(calls_.begin(), calls_.end(), [&](const std::string& line) {
            // substr clamps to the line's length, so a line shorter than the prefix simply fails
            // to match. The test is on text, not on whole call names: "Set" counts both
            // SetHandlers and SetInitializationHandlers lines.
            return std::string_view(line).substr(0, prefix.size()) == prefix;
        }));
}

std::size_t ScriptedAdService::LiveInterstitialCount() const {
    return static_cast<std::size_t>(std::count_if(
        Slots().begin(), Slots().end(), [](const auto& slot) { return !slot->destroyed; }));
}

void ScriptedAdService::OnCreate(Slot& slot) {
    Record("CreateInterstitial " + slot.adUnitId);
}

void ScriptedAdService::OnSetHandlers(Slot& slot) {
    Record("SetHandlers " + slot.adUnitId);
}

void ScriptedAdService::OnLoad(Slot& slot) {
    Record("Load " + slot.adUnitId);
    if (autoRespond_) {
        QueueEvent(slot, InterstitialEvent::Loaded);
    }
}

void ScriptedAdService::OnShow(Slot& slot, std::string_view placementName) {
    std::string line = "Show " + slot.adUnitId;
    if (!placementName.empty()) {
        line += " placement=" + std::string(placementName);
    }
    Record(std::move(line));
    if (!autoRespond_) {
        return;
    }
    // A Loaded event still waiting in the queue does not count, so Load followed by Show with no
    // Poll between them ends in DisplayFailed.
    if (slot.loaded) {
        QueueEvent(slot, InterstitialEvent::Displayed);
        QueueEvent(slot, InterstitialEvent::Closed);
    } else {
        QueueEvent(slot, InterstitialEvent::DisplayFailed, {4, "no ad loaded"});
    }
}

void ScriptedAdService::OnDestroy(Slot& slot) {
    Record("Destroy " + slot.adUnitId);
}
