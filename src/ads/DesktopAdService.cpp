/*
 * Answers each start, load and show by queueing a failure, so the caller hears of it from a later
 * Poll and not from inside its own call.
 */
#include "ads/DesktopAdService.h"

#include "platform/Log.h"

DesktopAdService::DesktopAdService() : QueuedAdService("desktop") {}

void DesktopAdService::Start(std::string_view, std::string_view) {
    Log::Debug("Ads: no ad network on the desktop; the start is answered with a failure");
    QueueStartFailed({kNoAdNetwork, "no ad network on the desktop"});
}

void DesktopAdService::OnLoad(Slot& slot) {
    QueueEvent(slot, InterstitialEvent::LoadFailed, {kNoFill, "no ad network on the desktop"});
}

void DesktopAdService::OnShow(Slot& slot, std::string_view) {
    QueueEvent(slot, InterstitialEvent::DisplayFailed, {kNotLoaded, "no ad loaded"});
}
