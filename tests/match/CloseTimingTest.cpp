/*
 * Checks that closing a round is judged by the table at the moment the close is handled, not by
 * the button or hand the player saw a little earlier. The first group throws a card and tries to
 * close before the turn has passed, then lets the computer play, closes on the next turn and
 * follows the game into the next round. The second group presses a draw key and a close key before
 * a single frame step and compares the outcome with what the eight cards allow. Both arrange the
 * hands directly and then step a frame before acting.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "match/MatchFixture.h"

namespace {

using GameState = SceneController::GameState;
using TurnGame = SceneController::TurnGame;
using CloseGameType = SceneController::CloseGameType;

// Four unmelded cards worth 12 beside a run: the computer is far from closing.
const std::vector<std::string> kCpuFar = {"7C", "8C", "9C", "2E", "5B", "3C", "2B"};

// Presses Continue until the next round (or match) shuffles, then steps to its first idle frame.
void PlayOnToTheNextRound(MatchFixture& f) {
    SceneController& m = *f.match;
    // The condition also acts: it clicks Continue whenever the button is up and nothing moves.
    // Shuffling is looked for first, so no click is sent once the next round has begun.
    ASSERT_TRUE(f.Until([&] {
        if (m.gameState == GameState::Shuffling) {
            return true;
        }
        if (m.continueButton->visible && !m.CheckAnimations()) {
            f.driver.Click("continueButton");
        }
        return false;
    }));
    ASSERT_TRUE(f.UntilPlaying());
}

// A hand, the card to throw from it and the close to try. The button is used in every case, since
// the later, accepted close is a click; the key matters only when byKey is set.
struct CloseInFlight {
    const char* name;
    std::vector<std::string> hand;  // eight cards; the seven left after `thrown` can close
    const char* thrown;
    const char* button;
    bool byKey;  // pressed from the keyboard as the thrown card lands, else clicked in flight
    Key key;
    friend void PrintTo(const CloseInFlight& c, std::ostream* os) { *os << c.name; }
};

class CloseWhileDiscardFliesTest : public ::testing::TestWithParam<CloseInFlight> {};

TEST_P(CloseWhileDiscardFliesTest, IsRefusedAndTheNonDealerStartsTheNextRound) {
    const CloseInFlight& c = GetParam();
    MatchFixture f;
    f.store.SetInt(SettingsKeys::TypeJoker, 0);
    f.store.SetFloat(SettingsKeys::Difficulty, 0.1f);
    f.Open();
    ASSERT_TRUE(f.UntilPlaying());
    SceneController& m = *f.match;
    // With the computer as dealer now, the human deals the next round, which is what the checks at
    // the end rely on.
    ASSERT_FALSE(m.playerIsDealer);
    f.Arrange(c.hand, kCpuFar, {"10E"}, {"11E", "12E"});
    // One discard each is counted in advance, so the computer's next one takes its count to 2,
    // which the wait below looks for.
    m.cardsThrowPlayer = 1;
    m.cardsThrowCpu = 1;
    f.Frames(1);

    Card* thrown = f.CardById(c.thrown);
    f.TapAt(thrown->Object()->position.xy());
    // The card joins the pile as soon as it is tapped, but playerThrowcard stays set until the
    // turn passes. That gap is what the test aims at.
    ASSERT_EQ(m.usedCardsTable.back(), thrown);
    ASSERT_TRUE(m.playerThrowcard);
    if (c.byKey) {
        // The narrowest case: the card has landed and nothing moves, yet the discard is still
        // pending until the next frame.
        ASSERT_TRUE(f.UntilIdle());
        ASSERT_TRUE(m.playerThrowcard) << "the turn passes in the frame after the card lands";
        f.driver.PressKey(c.key);
        f.Frames(1);
    } else {
        // The button shown in the frame of the tap is still up when the next click arrives.
        f.driver.Click(c.button);
        f.Frames(1);
        EXPECT_FALSE(f.driver.IsVisible(c.button)) << "no close is offered while a discard flies";
    }
    EXPECT_EQ(m.gameState, GameState::Playing) << "the close must wait for the turn to pass";

    // If the early close was accepted, the expectation above has already failed; skipping this
    // part still lets the next round be checked.
    if (m.gameState == GameState::Playing) {
        // The computer plays its turn; the human then closes with the same seven cards.
        ASSERT_TRUE(f.Until([&] {
            return m.turnGame == TurnGame::SinglePlayer && m.cardsThrowCpu == 2 &&
                   !m.CheckAnimations();
        }));
        f.Frames(1);
        ASSERT_TRUE(f.driver.Click(c.button));
        ASSERT_NE(m.gameState, GameState::Playing);
    }
    PlayOnToTheNextRound(f);

    // The human dealt this round: the computer moves first.
    ASSERT_TRUE(m.playerIsDealer);
    EXPECT_FALSE(m.playerThrowcard);
    f.Frames(1);
    EXPECT_EQ(m.turnGame, TurnGame::MachinePlayer);
    // The count reaches 1 only once the computer has thrown a card, so this catches a round stuck
    // on its opening move. The human must have thrown nothing by then.
    ASSERT_TRUE(f.Until([&] { return m.cardsThrowCpu == 1; }, 3000))
        << "the computer never got its first turn";
    EXPECT_EQ(m.cardsThrowPlayer, 0);
    EXPECT_EQ(m.player.handPlayer.size(), 7u);
}

// After the throw, the knock hand is a run, a set and a spare 3B; the menosdiez hand melds all
// seven cards, 1O to 3O and four fours; the tolvena hand is one run from 5O to 11O.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CloseWhileDiscardFliesTest,
    ::testing::Values(CloseInFlight{"knock",
                                    {"1O", "2O", "3O", "4C", "4E", "4B", "3B", "12B"},
                                    "12B",
                                    "knockButton",
                                    false,
                                    Key::K},
                      CloseInFlight{"menosdiez",
                                    {"1O", "2O", "3O", "4C", "4E", "4B", "4O", "9B"},
                                    "9B",
                                    "menosDiezButton",
                                    false,
                                    Key::M},
                      CloseInFlight{"tolvena",
                                    {"5O", "6O", "7O", "8O", "9O", "10O", "11O", "12B"},
                                    "12B",
                                    "runColorButton",
                                    false,
                                    Key::T},
                      CloseInFlight{"knock_key_as_it_lands",
                                    {"1O", "2O", "3O", "4C", "4E", "4B", "3B", "12B"},
                                    "12B",
                                    "knockButton",
                                    true,
                                    Key::K}),
    [](const auto& info) { return std::string(info.param.name); });

struct DrawAndClose {
    const char* name;
    std::vector<std::string> hand;  // seven cards that knock
    std::vector<std::string> pile;
    std::vector<std::string> stockFirst;
    Key draw;
    Key close;
    bool closes;                 // the pressed close is the one the hand allows after the draw
    CloseGameType allowedAfter;  // what the hand allows once it holds the new card
    const char* allowedButton;
    friend void PrintTo(const DrawAndClose& c, std::ostream* os) { *os << c.name; }
};

class DrawAndCloseInOneFrameTest : public ::testing::TestWithParam<DrawAndClose> {};

TEST_P(DrawAndCloseInOneFrameTest, TheCloseIsTheOneTheHandAllowsAfterTheDraw) {
    const DrawAndClose& c = GetParam();
    MatchFixture f;
    f.store.SetInt(SettingsKeys::TypeJoker, 0);
    f.Open();
    ASSERT_TRUE(f.UntilPlaying());
    SceneController& m = *f.match;
    f.Arrange(c.hand, kCpuFar, c.pile, c.stockFirst);
    m.cardsThrowPlayer = 1;
    m.cardsThrowCpu = 1;
    f.Frames(1);
    ASSERT_TRUE(m.knockButton->visible) << "the seven cards knock";

    // Both presses come before one frame step, so the draw has to take effect first: the close is
    // then judged on eight cards.
    f.driver.PressKey(c.draw);
    f.driver.PressKey(c.close);
    f.Frames(1);
    ASSERT_EQ(m.player.handPlayer.size(), 8u);
    if (c.closes) {
        EXPECT_EQ(m.gameState, GameState::DiscardCard);
        EXPECT_EQ(m.closeGameType, c.allowedAfter);
        return;
    }
    EXPECT_EQ(m.gameState, GameState::Playing) << "a close the hand no longer allows";
    // A click on the knock button as it was shown before the draw is refused as well.
    f.driver.Click("knockButton");
    EXPECT_EQ(m.gameState, GameState::Playing) << "a stale knock button";
    // The hand's own close is offered and scores as its kind.
    ASSERT_TRUE(f.UntilIdle());
    // A frame after the card lands brings the buttons up to date with the eight cards: the knock
    // is gone and the hand's own close has taken its place.
    f.Frames(1);
    EXPECT_FALSE(m.knockButton->visible);
    ASSERT_TRUE(f.driver.Click(c.allowedButton));
    EXPECT_EQ(m.closeGameType, c.allowedAfter);
}

// 2B is spare beside six in a row: a knock as it stands, while 11O makes the run seven long, 5O to
// 11O.
const std::vector<std::string> kRunOfSix = {"5O", "6O", "7O", "8O", "9O", "10O", "2B"};
// Only 3B is spare. Taking 4O gives four fours, so seven of the eight cards are melded; 12E fits
// nowhere and leaves the hand a knock.
const std::vector<std::string> kTwoMelds = {"1O", "2O", "3O", "4C", "4E", "4B", "3B"};

// A draw that changes the allowed close is tried with both the close it takes away (K) and the one
// it brings (T or M). S draws from the stock and D takes from the pile, so the card that matters
// is placed there.
INSTANTIATE_TEST_SUITE_P(Keys, DrawAndCloseInOneFrameTest,
                         ::testing::Values(DrawAndClose{"draw_to_tolvena_then_K",
                                                        kRunOfSix,
                                                        {"10E"},
                                                        {"11O"},
                                                        Key::S,
                                                        Key::K,
                                                        false,
                                                        CloseGameType::runcolor,
                                                        "runColorButton"},
                                           DrawAndClose{"draw_to_tolvena_then_T",
                                                        kRunOfSix,
                                                        {"10E"},
                                                        {"11O"},
                                                        Key::S,
                                                        Key::T,
                                                        true,
                                                        CloseGameType::runcolor,
                                                        "runColorButton"},
                                           DrawAndClose{"take_to_minus_ten_then_K",
                                                        kTwoMelds,
                                                        {"4O"},
                                                        {},
                                                        Key::D,
                                                        Key::K,
                                                        false,
                                                        CloseGameType::menosdiez,
                                                        "menosDiezButton"},
                                           DrawAndClose{"take_to_minus_ten_then_M",
                                                        kTwoMelds,
                                                        {"4O"},
                                                        {},
                                                        Key::D,
                                                        Key::M,
                                                        true,
                                                        CloseGameType::menosdiez,
                                                        "menosDiezButton"},
                                           DrawAndClose{"draw_still_knocks_then_K",
                                                        kTwoMelds,
                                                        {"10E"},
                                                        {"12E"},
                                                        Key::S,
                                                        Key::K,
                                                        true,
                                                        CloseGameType::knock,
                                                        "knockButton"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
