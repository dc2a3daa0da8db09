/*
 * Checks when a match starts the ad service and when it creates, loads, shows and destroys its
 * interstitial, using a scripted service that records its calls as text. A test picks the start
 * answer before Open, or leaves it pending and may give it later with CompleteStart, and steps a
 * frame before it expects an interstitial. ThroughShuffle and FinishRound carry the match through
 * a round, and the counts of recorded calls tell what happened on the way.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdConfig.h"
#include "match/MatchFixture.h"
#include "platform/Log.h"
#include "tools/AutoPlayer.h"

namespace {

using GameState = SceneController::GameState;
using Answer = ScriptedAdService::StartAnswer;

class MatchAdsTest : public ::testing::Test {
  protected:
    // Steps through the current round's shuffle to its deal.
    void ThroughShuffle() {
        ASSERT_TRUE(f.Until([&] { return f.match->State() == GameState::DealCards; }));
    }

    // Plays the round to its end and presses Continue.
    void FinishRound() {
        SeededRandom r(3);
        AutoPlayer human(*f.match, f.driver, 4, r);
        ASSERT_TRUE(f.Until(
            [&] {
                // Continue also shows during the lay-off after a knock, so the state has to be
                // checked as well. Until the round is over, this condition itself plays the
                // human's seat through Act.
                if (f.match->State() == GameState::RoundEnd &&
                    f.match->Shows(CardTable::TableButton::Continue)) {
                    return true;
                }
                human.Act();
                return false;
            },
            200000));
        f.match->ContinueClick();
    }

    MatchFixture f;
};

TEST_F(MatchAdsTest, StartsTheServiceWithTheAppKeyBeforeTheFirstFrame) {
    f.Open();
    const auto& calls = f.ads.Calls();
    ASSERT_GE(calls.size(), 2u);
    // The handlers go in before Start, so an answer that comes at once still finds them.
    EXPECT_EQ(calls[0], "SetInitializationHandlers");
    EXPECT_EQ(calls[1], "Start " + AdConfig().GetAppKey());
    EXPECT_EQ(f.match->Interstitial(), nullptr) << "nothing until the service answers";
    EXPECT_FALSE(f.match->AdsEnabled());
}

TEST_F(MatchAdsTest, ALoadBeforeEveryDeal) {
    f.ads.SetStartAnswer(Answer::Succeed);
    f.Open();
    f.Frames(1);
    ASSERT_NE(f.match->Interstitial(), nullptr);
    EXPECT_TRUE(f.match->AdsEnabled());
    EXPECT_EQ(f.ads.CountCalls("CreateInterstitial " + AdConfig().GetInterstitialAdUnitId()), 1);
    EXPECT_EQ(f.ads.CountCalls("SetHandlers"), 1);
    EXPECT_EQ(f.ads.CountCalls("Load"), 0);
    ThroughShuffle();
    EXPECT_EQ(f.ads.CountCalls("Load"), 1);
    FinishRound();
    // The first round may already decide the match. Then there is no second shuffle to load in,
    // and one Show is expected instead.
    if (f.match->State() == GameState::Shuffling) {
        ThroughShuffle();
        EXPECT_EQ(f.ads.CountCalls("Load"), 2);
    }
    EXPECT_EQ(f.ads.CountCalls("Show"), f.match->State() == GameState::GameOver ? 1 : 0);
}

TEST_F(MatchAdsTest, AServiceThatFailsToStartShowsNothingAndTheMatchGoesOn) {
    f.ads.SetStartAnswer(Answer::Fail);
    f.Open();
    ThroughShuffle();
    EXPECT_EQ(f.match->Interstitial(), nullptr);
    EXPECT_EQ(f.ads.CountCalls("CreateInterstitial"), 0);
    EXPECT_EQ(f.ads.CountCalls("Load"), 0);
    // A decided match asks for no show either.
    FinishRound();
    ASSERT_TRUE(f.UntilPlaying());
    // A total of 150, with the state put at RoundEnd, makes the next ContinueClick end the match
    // without playing more rounds.
    TableScript::SetPlayerTotal(*f.match, 150);
    TableScript::SetState(*f.match, GameState::RoundEnd);
    f.match->ContinueClick();
    EXPECT_EQ(f.match->State(), GameState::GameOver);
    EXPECT_EQ(f.ads.CountCalls("Show"), 0);
}

TEST_F(MatchAdsTest, AStartAfterTheFirstShuffleSkipsOnlyThatRoundsLoad) {
    f.Open();
    ThroughShuffle();
    EXPECT_EQ(f.ads.CountCalls("Load"), 0);
    ASSERT_TRUE(f.ads.CompleteStart());
    f.Frames(1);
    ASSERT_NE(f.match->Interstitial(), nullptr);
    FinishRound();
    if (f.match->State() != GameState::Shuffling) {
        GTEST_SKIP() << "the first round ended the match";
    }
    // The first shuffle passed without an interstitial and gave no Load, so a count of 1 here
    // comes from the second shuffle alone.
    ThroughShuffle();
    EXPECT_EQ(f.ads.CountCalls("Load"), 1);
}

TEST_F(MatchAdsTest, EverySevenInterstitialEventsIsLoggedAndTeardownDestroysTheAd) {
    std::vector<std::string> lines;
    const LogLevel saved = Log::Level();
    Log::SetLevel(LogLevel::Debug);
    Log::SetSink([&lines](LogLevel, std::string_view line) {
        if (line.find("intersticial") != std::string_view::npos) {
            lines.emplace_back(line);
        }
    });
    f.ads.SetStartAnswer(Answer::Succeed);
    f.Open();
    f.Frames(1);
    ASSERT_NE(f.match->Interstitial(), nullptr);
    for (InterstitialEvent e :
         {InterstitialEvent::Loaded, InterstitialEvent::LoadFailed, InterstitialEvent::Displayed,
          InterstitialEvent::DisplayFailed, InterstitialEvent::Clicked, InterstitialEvent::Closed,
          InterstitialEvent::InfoChanged}) {
        ASSERT_TRUE(f.ads.Fire(e, AdError{7, "boom"}));
    }
    // One more frame runs while the sink is still in place, so lines logged on that frame are
    // collected too. The sink holds a reference to the local vector and has to be gone before the
    // test returns.
    f.Frames(1);
    Log::SetSink({});
    Log::SetLevel(saved);
    ASSERT_EQ(lines.size(), 7u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            EXPECT_NE(lines[i].substr(0, 30), lines[j].substr(0, 30)) << "each event says its name";
        }
    }
    EXPECT_NE(lines[1].find("boom"), std::string::npos) << "a failure logs its error";

    EXPECT_EQ(f.ads.LiveInterstitialCount(), 1u);
    f.Open();  // the scene is torn down and built again
    EXPECT_EQ(f.ads.CountCalls("Destroy"), 1);
    EXPECT_EQ(f.ads.CountCalls("ClearInitializationHandlers"), 1);
}

}  // namespace
