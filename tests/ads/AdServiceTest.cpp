/*
 * Tests the scripted ad service, whose answers a test chooses, and the desktop one, which answers
 * starts, loads and shows with failures. Recorder turns callbacks into short text lines, so one
 * comparison covers which handlers ran, with what and in which order. Services queue their answers
 * and deliver them inside Poll, so a test acts, polls and then reads the events.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/AdConfig.h"
#include "ads/DesktopAdService.h"
#include "ads/ScriptedAdService.h"
#include "store/LogCapture.h"

namespace {

using Lines = std::vector<std::string>;

// Handlers that write what they receive, as a controller's diagnostic lines would.
struct Recorder {
    // The handlers made below capture this, so the recorder must stay in place for as long as the
    // service may still be polled.
    Lines events;

    AdService::StartCompleted Completed() {
        return [this](const AdSdkConfiguration& c) { events.push_back("completed " + c.appKey); };
    }
    AdService::StartFailed Failed() {
        return [this](const AdError& e) { events.push_back("failed " + std::to_string(e.code)); };
    }
    InterstitialHandlers Handlers() {
        // Builds a handler for the events that carry only an AdInfo; the name is kept as a
        // pointer, which is fine for the string literals passed here.
        auto info = [this](const char* name) {
            // The inner parentheses make a std::string first; name + " " alone would try to add
            // two pointers.
            return [this, name](const AdInfo& i) { events.push_back(name + (" " + i.adUnitId)); };
        };
        InterstitialHandlers h;
        h.onAdLoaded = info("loaded");
        h.onAdLoadFailed = [this](const AdError& e) {
            events.push_back("loadFailed " + std::to_string(e.code));
        };
        h.onAdDisplayed = info("displayed");
        h.onAdDisplayFailed = [this](const AdInfo& i, const AdError& e) {
            events.push_back("displayFailed " + i.adUnitId + " " + std::to_string(e.code));
        };
        h.onAdClicked = info("clicked");
        h.onAdClosed = info("closed");
        h.onAdInfoChanged = info("infoChanged");
        return h;
    }
};

TEST(ScriptedAdServiceTest, RecordsTheWholeLifecycleAndAnswersTheStartOnce) {
    const AdConfig config;
    ScriptedAdService ads;
    Recorder r;
    ads.SetInitializationHandlers(r.Completed(), r.Failed());
    ads.Start(config.GetAppKey());
    ads.Poll();
    EXPECT_TRUE(r.events.empty()) << "nothing answers until told to";

    EXPECT_TRUE(ads.CompleteStart());
    // The first answer uses up the pending start, so neither a second success nor a late failure
    // is accepted.
    EXPECT_FALSE(ads.CompleteStart());
    EXPECT_FALSE(ads.FailStart());
    EXPECT_TRUE(r.events.empty()) << "answers wait for Poll";
    ads.Poll();
    // A second Poll shows that a delivered answer has left the queue.
    ads.Poll();
    EXPECT_EQ(r.events, Lines{"completed " + config.GetAppKey()});

    auto ad = ads.CreateInterstitial(config.GetInterstitialAdUnitId());
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->AdUnitId(), config.GetInterstitialAdUnitId());
    ad->SetHandlers(r.Handlers());
    ad->Load();
    ad->Show();
    ad->Show("MatchEnd");
    ad->Destroy();
    ad->Load();  // ignored once destroyed

    const std::string unit = config.GetInterstitialAdUnitId();
    // The list holds calls made by the code under test. The Load after Destroy leaves no entry,
    // and neither do Poll, CompleteStart or FailStart, which are the test's own controls.
    EXPECT_EQ(ads.Calls(),
              (Lines{"SetInitializationHandlers", "Start " + config.GetAppKey(),
                     "CreateInterstitial " + unit, "SetHandlers " + unit, "Load " + unit,
                     "Show " + unit, "Show " + unit + " placement=MatchEnd", "Destroy " + unit}));
    // Both shows count, with and without a placement, so the match is on the call's name and not
    // on the whole entry.
    EXPECT_EQ(ads.CountCalls("Show"), 2);
    EXPECT_EQ(ads.LiveInterstitialCount(), 0u);
}

TEST(ScriptedAdServiceTest, FailedStartReachesOnlyTheFailureHandler) {
    ScriptedAdService ads;
    Recorder r;
    ads.SetInitializationHandlers(r.Completed(), r.Failed());
    ads.Start("tolvena01", "user7");
    EXPECT_TRUE(ads.FailStart({42, "offline"}));
    ads.Poll();
    EXPECT_EQ(r.events, Lines{"failed 42"});
    // The user part appears only when a user id is passed; the start without one in the test above
    // is recorded as the key alone. Failing and polling add no entry, so Start is still the last.
    EXPECT_EQ(ads.Calls().back(), "Start tolvena01 user=user7");
}

TEST(ScriptedAdServiceTest, EachEventReachesItsOwnHandler) {
    const std::vector<std::pair<InterstitialEvent, std::string>> cases = {
        {InterstitialEvent::Loaded, "loaded u"},
        {InterstitialEvent::LoadFailed, "loadFailed 7"},
        {InterstitialEvent::Displayed, "displayed u"},
        {InterstitialEvent::DisplayFailed, "displayFailed u 7"},
        {InterstitialEvent::Clicked, "clicked u"},
        {InterstitialEvent::Closed, "closed u"},
        {InterstitialEvent::InfoChanged, "infoChanged u"},
    };
    for (const auto& [event, expected] : cases) {
        // A fresh service and recorder for each case mean that the one expected line must be the
        // only one. An event that reached a wrong or a second handler would change the list.
        ScriptedAdService ads;
        Recorder r;
        auto ad = ads.CreateInterstitial("u");
        ad->SetHandlers(r.Handlers());
        // The same error goes with every event, but only the two failure handlers write its code.
        EXPECT_TRUE(ads.Fire(event, {7, "e"}));
        ads.Poll();
        EXPECT_EQ(r.events, Lines{expected}) << InterstitialEventName(event);
    }
}

TEST(ScriptedAdServiceTest, NothingArrivesAfterDestroyOrClear) {
    ScriptedAdService ads;
    Recorder r;
    ads.SetInitializationHandlers(r.Completed(), r.Failed());
    ads.Start("k");
    // Three callbacks will be waiting: this answer and a load for each ad. Each is then cancelled
    // in a different way: by clearing the handlers, by Destroy, and by deleting the ad.
    ads.CompleteStart();
    auto first = ads.CreateInterstitial("first");
    auto second = ads.CreateInterstitial("second");
    first->SetHandlers(r.Handlers());
    second->SetHandlers(r.Handlers());
    // FireOn picks an ad by its order of creation, counted from 0.
    ASSERT_TRUE(ads.FireOn(0, InterstitialEvent::Loaded));
    ASSERT_TRUE(ads.FireOn(1, InterstitialEvent::Loaded));

    // The scene goes away with callbacks still queued.
    ads.ClearInitializationHandlers();
    first->Destroy();
    second.reset();
    ads.Poll();
    EXPECT_TRUE(r.events.empty());
    // With no live ad left to receive it, firing reports false.
    EXPECT_FALSE(ads.FireOn(0, InterstitialEvent::Closed));
    EXPECT_FALSE(ads.Fire(InterstitialEvent::Closed));
    // One Destroy is the explicit call on the first ad, the other comes from deleting the second.
    // The first ad's own destructor has not run yet.
    EXPECT_EQ(ads.CountCalls("Destroy"), 2);
}

TEST(ScriptedAdServiceTest, HandlerMayDestroyItsOwnAd) {
    ScriptedAdService ads;
    std::unique_ptr<InterstitialAd> ad = ads.CreateInterstitial("u");
    Lines events;
    InterstitialHandlers h;
    // The capture is large enough to live on the heap, so a handler freed mid-call shows.
    h.onAdClosed = [&, tag = std::string(64, 'c')](const AdInfo& info) {
        ad->Destroy();
        // This runs after Destroy, so both the info and the captured tag must still be readable
        // here.
        events.push_back("closed " + info.adUnitId + " " + tag.substr(0, 1));
    };
    h.onAdInfoChanged = [&](const AdInfo&) { events.push_back("infoChanged"); };
    ad->SetHandlers(std::move(h));
    ads.Fire(InterstitialEvent::Closed);
    // Queued behind the close event. The close handler destroys the ad during Poll, so this one
    // must be dropped although it was accepted earlier.
    ads.Fire(InterstitialEvent::InfoChanged);
    ads.Poll();
    EXPECT_EQ(events, Lines{"closed u c"});
}

TEST(ScriptedAdServiceTest, StartHandlerMayClearTheHandlers) {
    ScriptedAdService ads;
    Lines events;
    ads.SetInitializationHandlers(
        [&, tag = std::string(64, 's')](const AdSdkConfiguration& c) {
            ads.ClearInitializationHandlers();
            events.push_back(c.appKey + " " + tag.substr(0, 1));
        },
        [&](const AdError&) { events.push_back("failed"); });
    ads.Start("k");
    // Two starts allow two answers, one success and one failure. The success handler clears both
    // handlers while it runs, so the failure queued behind it never arrives.
    ads.Start("k");
    ads.CompleteStart();
    ads.FailStart();
    ads.Poll();
    EXPECT_EQ(events, Lines{"k s"});
}

TEST(ScriptedAdServiceTest, AutoRespondPlaysLoadsAndShowsLikeANetwork) {
    ScriptedAdService ads;
    // The start is now answered at Poll without a CompleteStart call.
    ads.SetStartAnswer(ScriptedAdService::StartAnswer::Succeed);
    ads.SetAutoRespond(true);
    Recorder r;
    ads.SetInitializationHandlers(r.Completed(), r.Failed());
    ads.Start("k");
    ads.Poll();
    auto ad = ads.CreateInterstitial("u");
    InterstitialHandlers h = r.Handlers();
    // Loading again from the close handler is answered at the next Poll, not in a loop.
    h.onAdClosed = [&](const AdInfo&) {
        // Replaces the recorder's own close handler, so the line is written without the ad unit.
        r.events.push_back("closed");
        ad->Load();
    };
    ad->SetHandlers(std::move(h));

    // A show without a loaded ad is answered with displayFailed and code 4.
    ad->Show();  // nothing loaded yet
    ads.Poll();
    ad->Load();
    ads.Poll();
    // A show after a load gives both displayed and closed within the next Poll.
    ad->Show();
    ads.Poll();
    EXPECT_EQ(r.events,
              (Lines{"completed k", "displayFailed u 4", "loaded u", "displayed u", "closed"}));
    // The Load made inside the close handler has queued its answer but was not served by the Poll
    // that was running. The next Poll delivers it.
    EXPECT_EQ(ads.PendingCallbacks(), 1u);
    ads.Poll();
    EXPECT_EQ(r.events.back(), "loaded u");
}

TEST(ScriptedAdServiceTest, AnAdOutlivingItsServiceIsHarmless) {
    std::unique_ptr<InterstitialAd> ad;
    {
        // The inner scope destroys the service first, so the calls below act on an ad whose
        // service is gone. There is nothing to compare; the test passes by running to its end,
        // including a deletion after an explicit Destroy.
        ScriptedAdService ads;
        ad = ads.CreateInterstitial("u");
    }
    ad->Load();
    ad->Show();
    ad->Destroy();
    ad.reset();
}

TEST(DesktopAdServiceTest, StartFailsSilentlySoMatchesPlayWithoutAds) {
    // Created before the service, so that log lines from its construction would be counted too.
    LogCapture log;
    DesktopAdService ads;
    Recorder r;
    ads.SetInitializationHandlers(r.Completed(), r.Failed());
    ads.Start(AdConfig().GetAppKey());
    // Even an immediate failure waits for Poll and does not call back from inside Start.
    EXPECT_TRUE(r.events.empty());
    ads.Poll();
    EXPECT_EQ(r.events, Lines{"failed " + std::to_string(DesktopAdService::kNoAdNetwork)});
    EXPECT_EQ(log.Count(LogLevel::Info) + log.Count(LogLevel::Warning) + log.Count(LogLevel::Error),
              0);

    // Each start is answered once.
    ads.Start("again");
    ads.Poll();
    ads.Poll();
    // One event from each of the two starts; the extra Poll adds none.
    EXPECT_EQ(r.events.size(), 2u);
}

TEST(DesktopAdServiceTest, InterstitialLoadsAndShowsFail) {
    DesktopAdService ads;
    Recorder r;
    auto ad = ads.CreateInterstitial("u");
    ad->SetHandlers(r.Handlers());
    ad->Load();
    ad->Show();
    ads.Poll();
    // Both calls fail without any Start, each with its own code, and the answers come in the order
    // of the calls.
    EXPECT_EQ(r.events, (Lines{"loadFailed " + std::to_string(DesktopAdService::kNoFill),
                               "displayFailed u " + std::to_string(DesktopAdService::kNotLoaded)}));
}

TEST(AdConfigTest, TakesTheDeploymentIdentifiers) {
    DeploymentConfig deployment;
    // Each identifier has a different value, so a getter that returned the wrong field would fail.
    deployment.adAppKey = "abcdefghi";
    deployment.interstitialAdUnitId = "interstitial0001";
    deployment.bannerAdUnitId = "banner0000000002";
    deployment.rewardedVideoAdUnitId = "rewarded00000003";
    deployment.onlineAdAppKey = "123456789";
    const AdConfig config(deployment);
    EXPECT_EQ(config.AppKey, "abcdefghi");
    EXPECT_EQ(config.GetAppKey(), config.AppKey);
    EXPECT_EQ(config.GetInterstitialAdUnitId(), "interstitial0001");
    EXPECT_EQ(config.InterstitalAdUnitId, "interstitial0001");
    EXPECT_EQ(config.GetBannerAdUnitId(), "banner0000000002");
    EXPECT_EQ(config.GetRewardedVideoAdUnitId(), "rewarded00000003");
    EXPECT_EQ(config.GetOnlineAppKey(), "123456789");
    // A config built without arguments must agree with a default deployment, whatever its key is.
    EXPECT_EQ(AdConfig().GetAppKey(), DeploymentConfig().adAppKey);
}

}  // namespace
