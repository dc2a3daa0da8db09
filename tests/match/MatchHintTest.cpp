#include <gtest/gtest.h>

#include <algorithm>

#include "match/MatchFixture.h"

namespace {

using GameState = SceneController::GameState;
using TurnGame = SceneController::TurnGame;

// Two melds; the 4B on the pile makes a second set.
const std::vector<std::string> kHuman = {"1O", "2O", "3O", "4C", "4E", "2B", "12C"};
const std::vector<std::string> kCpu = {"7C", "8C", "9C", "2E", "5B", "3C", "6B"};

// The human's turn of the first round, on a table laid out with the fixture's hands.
class MatchHintTest : public ::testing::Test {
  protected:
    void OpenOnTheHumansTurn(const std::vector<std::string>& pile = {"9E", "4B"}) {
        f.store.SetInt(SettingsKeys::TypeJoker, 0);
        f.Open();
        ASSERT_TRUE(f.UntilPlaying());
        ASSERT_EQ(f.match->Turn(), TurnGame::SinglePlayer);
        f.Arrange(kHuman, kCpu, pile);
        f.Frames(1);
    }

    // Everything a hint could disturb: the cards of both hands, the piles, the turn.
    std::vector<std::string> Snapshot() const {
        const SceneController& m = *f.match;
        std::vector<std::string> all = MatchFixture::Ids(m.PlayerHand().handPlayer);
        for (const CardList* list : {&m.RivalHand().handPlayer, &m.Pile(), &m.Stock()}) {
            const auto ids = MatchFixture::Ids(*list);
            all.push_back("|");
            all.insert(all.end(), ids.begin(), ids.end());
        }
        all.push_back(std::to_string(static_cast<int>(m.State())) +
                      std::to_string(static_cast<int>(m.Turn())) +
                      std::to_string(m.PlayerDiscards()) + std::to_string(m.RivalDiscards()));
        return all;
    }

    MatchFixture f;
};

TEST_F(MatchHintTest, TheKeyShowsTheAdviceAndCountsItOnce) {
    OpenOnTheHumansTurn();
    SceneController& m = *f.match;
    EXPECT_TRUE(f.driver.IsVisible("hintButton"));
    EXPECT_EQ(f.driver.TextOf("hintButton"), "Hint");
    f.store.SetInt(SettingsKeys::HintsUsed, 5);  // from earlier matches
    const auto before = Snapshot();

    f.driver.PressKey(Key::H);
    f.Frames(1);
    ASSERT_TRUE(m.HintLine()->visible);
    EXPECT_EQ(f.driver.TextOf("hintLine"), "Take the pile: the top card melds");
    EXPECT_EQ(m.HintsThisMatch(), 1);
    EXPECT_EQ(f.store.GetInt(SettingsKeys::HintsUsedMatch, 0), 1);
    EXPECT_EQ(f.store.GetInt(SettingsKeys::HintsUsed, 0), 6);
    EXPECT_EQ(Snapshot(), before) << "asking changes nothing of the round";

    // The line stays a few frames without counting again, then fades out.
    f.Frames(30);
    EXPECT_EQ(f.store.GetInt(SettingsKeys::HintsUsed, 0), 6);
    f.Frames(300);
    EXPECT_FALSE(m.HintLine()->visible);
    EXPECT_EQ(m.HintLine()->label->color.a, 0.0f);

    ASSERT_TRUE(f.driver.Click("hintButton"));
    f.Frames(1);
    EXPECT_TRUE(m.HintLine()->visible);
    EXPECT_EQ(f.store.GetInt(SettingsKeys::HintsUsed, 0), 7);
    EXPECT_EQ(f.store.GetInt(SettingsKeys::HintsUsedMatch, 0), 2);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(MatchHintTest, TheCardToThrowIsRaisedAndStillThrownByThePlayer) {
    OpenOnTheHumansTurn({"9E", "12B"});
    SceneController& m = *f.match;
    f.driver.PressKey(Key::S);  // draws a card: eight in hand
    f.Frames(1);
    ASSERT_TRUE(f.UntilIdle());
    ASSERT_EQ(m.PlayerHand().handPlayer.size(), static_cast<std::size_t>(Constants::HANDSIZE + 1));
    const auto before = Snapshot();
    const float rowY = m.PlayerHand().handPlayer.front()->Object()->position.y;

    f.driver.PressKey(Key::H);
    f.Frames(2);
    const Card* pointed = m.HintCard();
    ASSERT_NE(pointed, nullptr);
    const CardList& hand = m.PlayerHand().handPlayer;
    EXPECT_NE(std::find(hand.begin(), hand.end(), pointed), hand.end());
    EXPECT_GT(pointed->Object()->position.y, rowY + 0.1f) << "the pointed card stands raised";
    EXPECT_TRUE(m.KeyHighlight()->visible);
    EXPECT_EQ(Snapshot(), before) << "the advice throws nothing itself";
}

TEST_F(MatchHintTest, NothingOutsideTheHumansTurn) {
    OpenOnTheHumansTurn({"9E", "11B"});
    SceneController& m = *f.match;
    // Draw and throw: the discard is pending, then the computer plays.
    f.driver.PressKey(Key::S);
    f.Frames(1);
    ASSERT_TRUE(f.UntilIdle());
    Card* last = m.PlayerHand().handPlayer.back();
    f.TapAt(last->Object()->position.xy());
    ASSERT_TRUE(m.DiscardPending());
    // The button drawn in the frame of the tap may still take a click: it is refused.
    f.driver.Click("hintButton");
    f.driver.PressKey(Key::H);
    f.Frames(1);
    EXPECT_FALSE(m.HintLine()->visible) << "a pending discard ends the turn";
    EXPECT_FALSE(f.driver.IsVisible("hintButton"));

    ASSERT_TRUE(f.Until([&] { return m.Turn() == TurnGame::MachinePlayer; }));
    int asked = 0;
    while (m.Turn() == TurnGame::MachinePlayer && m.State() == GameState::Playing && asked < 200) {
        EXPECT_FALSE(f.driver.IsVisible("hintButton"));
        EXPECT_FALSE(f.driver.Click("hintButton"));
        f.driver.PressKey(Key::H);
        f.Frames(1);
        ++asked;
    }
    EXPECT_GT(asked, 0);
    EXPECT_EQ(m.HintsThisMatch(), 0);
    EXPECT_EQ(f.store.GetInt(SettingsKeys::HintsUsed, 0), 0);
}

TEST_F(MatchHintTest, SpanishCaptionAndLine) {
    f.store.SetString(SettingsKeys::Lang, "es");
    OpenOnTheHumansTurn({"9E", "11B"});
    EXPECT_EQ(f.driver.TextOf("hintButton"), "Pista");
    f.driver.PressKey(Key::H);
    f.Frames(1);
    EXPECT_EQ(f.driver.TextOf("hintLine"),
              "Roba del mazo: el mazo vale más que la carta de arriba");
}

TEST_F(MatchHintTest, ANewMatchStartsItsCountAtZeroAndKeepsTheTotal) {
    // Saved totals that decide a match: the scene counts it and starts a new one.
    f.store.SetInt(SettingsKeys::TotalPointsCpu, 104);
    f.store.SetInt(SettingsKeys::HintsUsedMatch, 3);
    f.store.SetInt(SettingsKeys::HintsUsed, 9);
    f.Open();
    EXPECT_EQ(f.match->HintsThisMatch(), 0);
    EXPECT_EQ(f.store.GetInt(SettingsKeys::HintsUsedMatch, -1), 0);
    EXPECT_EQ(f.store.GetInt(SettingsKeys::HintsUsed, 0), 9);

    // A match left unfinished goes on with its count.
    MatchFixture again;
    again.store.SetInt(SettingsKeys::HintsUsedMatch, 2);
    again.Open();
    EXPECT_EQ(again.match->HintsThisMatch(), 2);
}

}  // namespace
