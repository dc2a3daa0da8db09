/*
 * Steps the headless match frame by frame and checks the order of play: shuffle, deal, who begins,
 * when closing is allowed, refilling the stock, alerts, glows, drawing order and sound. Most tests
 * open a scene and wait with UntilPlaying, which means the round is in play and nothing moves;
 * those about the deal or the alert wait for the state alone, since they need the moments before
 * that. TableScript then forces a situation that would be slow to reach by play. Buttons and glows
 * are refreshed by the frame step, so a frame is run between a change and its check.
 */
#include <gtest/gtest.h>

#include "match/MatchFixture.h"
#include "platform/Log.h"
#include "tools/AutoPlayer.h"

namespace {

using GameState = SceneController::GameState;
using TurnGame = SceneController::TurnGame;

// Plays the current round to its end with an automatic player in the human's seat and
// presses Continue until the next round shuffles.
void FinishRound(MatchFixture& f) {
    // Fixed seeds here and in the fixture make the round run the same way each time.
    SeededRandom r(5);
    AutoPlayer human(*f.match, f.driver, 4, r);
    // The predicate does the playing as well: it runs at each step of the wait and lets the
    // automatic player act. The end is tested first, so he does nothing more once the points and
    // Continue show.
    ASSERT_TRUE(f.Until(
        [&] {
            if (f.match->State() == GameState::RoundEnd &&
                f.match->Shows(CardTable::TableButton::Continue)) {
                return true;
            }
            human.Act();
            return false;
        },
        200000));
    // Reached only when the wait succeeded. The state afterwards is Shuffling, or another one if
    // the round decided the match, so callers have to look.
    f.match->ContinueClick();
}

// One language with its two alert texts: receive when the human gets cards first, deal when the
// computer does.
struct DealCase {
    const char* lang;
    const char* receive;
    const char* deal;
};

TEST(MatchFlowTest, WhoDealsAndTheAlertsInTheFirstAndSecondRound) {
    for (const DealCase& c :
         {DealCase{"en", "You receive", "You deal cards"}, DealCase{"es", "Recibes", "Repartes"}}) {
        MatchFixture f;
        f.store.SetString(SettingsKeys::Lang, c.lang);
        // A match left with totals that cannot end it in one round.
        f.Open();
        ASSERT_TRUE(f.Until([&] { return f.match->State() == GameState::DealCards; }));
        // The human receives: his seven cards are dealt first, the computer's only after they
        // have arrived, and the first discard after both.
        ASSERT_TRUE(f.Until([&] { return !f.match->PlayerHand().handPlayer.empty(); }));
        // The wait stops at the first step with a card in the hand, so a count of seven means the
        // whole hand is handed over at once.
        EXPECT_EQ(f.match->PlayerHand().handPlayer.size(), 7u);
        EXPECT_TRUE(f.match->RivalHand().handPlayer.empty());
        ASSERT_TRUE(f.Until([&] { return !f.match->RivalHand().handPlayer.empty(); }));
        EXPECT_TRUE(f.match->Pile().empty());
        ASSERT_TRUE(f.Until([&] { return f.match->State() == GameState::Playing; }));
        // Whoever receives first also plays first.
        EXPECT_EQ(f.match->Turn(), TurnGame::SinglePlayer) << c.lang;
        EXPECT_EQ(f.match->ObjectOf(CardTable::TableObject::Alert)->label->text, c.receive);
        EXPECT_TRUE(f.match->ObjectOf(CardTable::TableObject::Alert)->visible);
        EXPECT_EQ(f.match->Pile().size(), 1u);
        // Seven cards for each side and the first discard are 15, which leaves 35 of the 50 in the
        // stock.
        EXPECT_EQ(f.match->Stock().size(), 50u - 15u);

        FinishRound(f);
        if (f.match->State() != GameState::Shuffling) {
            continue;  // the first round ended the match; the deal rule was checked above
        }
        // The second round swaps the sides: the computer receives and begins, and the human gets
        // the deal alert.
        ASSERT_TRUE(f.Until([&] { return f.match->State() == GameState::DealCards; }));
        ASSERT_TRUE(f.Until([&] { return !f.match->RivalHand().handPlayer.empty(); }));
        EXPECT_EQ(f.match->RivalHand().handPlayer.size(), 7u) << "the computer receives first";
        EXPECT_TRUE(f.match->PlayerHand().handPlayer.empty());
        ASSERT_TRUE(f.Until([&] { return f.match->State() == GameState::Playing; }));
        EXPECT_EQ(f.match->Turn(), TurnGame::MachinePlayer);
        EXPECT_EQ(f.match->ObjectOf(CardTable::TableObject::Alert)->label->text, c.deal);
    }
}

// Both rows share one spacing: card 0 stands at -2.97 and card 6 at -2.97 + 6 * 0.984 = 2.934. The
// small tolerance allows for rounding.
TEST(MatchFlowTest, AfterTheDealBothRowsStandAtTheirPlayingPlaces) {
    MatchFixture f;
    f.Open();
    ASSERT_TRUE(f.UntilPlaying());
    SceneController& m = *f.match;
    ASSERT_EQ(m.Turn(), TurnGame::SinglePlayer);
    for (int i = 0; i < 7; ++i) {
        const Vec3 human = m.PlayerHand().handPlayer[std::size_t(i)]->Object()->position;
        const Vec3 cpu = m.RivalHand().handPlayer[std::size_t(i)]->Object()->position;
        EXPECT_NEAR(human.x, -2.97f + 0.984f * static_cast<float>(i), 1e-3f) << i;
        EXPECT_NEAR(cpu.x, -2.97f + 0.984f * static_cast<float>(i), 1e-3f) << i;
        EXPECT_NEAR(cpu.y, 2.27f, 1e-3f) << i;
    }
}

// The limit is tested before the frame's time is added. Starting at exactly 4.0, the first frame
// finds nothing above four and raises the time to about 4.017; the second sees that, starts the
// deal and sets the time back to 0.
TEST(MatchFlowTest, ShufflingLastsUntilTheFirstFrameAboveFourSeconds) {
    MatchFixture f;
    f.Open();
    TableScript::SetShuffleSeconds(*f.match, 4.0f);
    f.Frames(1);
    EXPECT_EQ(f.match->State(), GameState::Shuffling);
    EXPECT_FLOAT_EQ(f.match->ShuffleSeconds(), 4.0f + MatchFixture::kDt);
    f.Frames(1);
    EXPECT_EQ(f.match->State(), GameState::DealCards);
    EXPECT_EQ(f.match->ShuffleSeconds(), 0.0f);
}

TEST(MatchFlowTest, NoCloseBeforeBothSidesHaveDiscarded) {
    MatchFixture f;
    f.store.SetInt(SettingsKeys::TypeJoker, 0);
    f.Open();
    ASSERT_TRUE(f.UntilPlaying());
    // The human moves first with a hand of no deadwood: no close button on his first turn.
    f.Arrange({"1O", "2O", "3O", "4C", "4E", "4B", "4O"},
              {"9B", "11C", "12E", "7O", "3B", "5C", "8E"}, {"10O"});
    // Makes sure the hand itself would allow the close, so the hidden button below can only come
    // from the missing discards.
    ASSERT_TRUE(f.match->PlayerHand().IsMenosDiez);
    f.Frames(1);
    EXPECT_FALSE(f.match->Shows(CardTable::TableButton::MenosDiez));
    // After one discard of each side the same hand shows its one button.
    TableScript::SetDiscards(*f.match, 1, 1);
    f.Frames(1);
    // The hand has no deadwood and two suits. It is offered this close alone, not a plain knock
    // beside it.
    EXPECT_TRUE(f.match->Shows(CardTable::TableButton::MenosDiez));
    EXPECT_FALSE(f.match->Shows(CardTable::TableButton::Knock));
    EXPECT_FALSE(f.match->Shows(CardTable::TableButton::RunColor));
}

// The same rule from the other seat: the computer holds 1O 2O 3O and four fours, but must draw and
// throw first. Its one discard, its seven cards and the Playing state together show a normal turn.
TEST(MatchFlowTest, TheComputerDoesNotCloseOnItsFirstTurn) {
    MatchFixture f;
    f.store.SetInt(SettingsKeys::TypeJoker, 0);
    f.store.SetFloat(SettingsKeys::Difficulty, 0.2f);
    f.Open();
    ASSERT_TRUE(f.UntilPlaying());
    // The computer to move with a closing hand before the human has discarded.
    f.Arrange({"9B", "11C", "12E", "7O", "3B", "5C", "8E"},
              {"1O", "2O", "3O", "4C", "4E", "4B", "4O"}, {"10O"});
    TableScript::SetTurn(*f.match, TurnGame::MachinePlayer);
    ASSERT_TRUE(f.Until([&] { return f.match->Turn() == TurnGame::SinglePlayer; }));
    EXPECT_EQ(f.match->State(), GameState::Playing);
    EXPECT_EQ(f.match->RivalDiscards(), 1);
    EXPECT_EQ(f.match->RivalHand().handPlayer.size(), 7u);
}

TEST(MatchFlowTest, ShuffleButtonShowsOnlyForTheHumanToDrawFromAnEmptyStock) {
    MatchFixture f;
    f.Open();
    ASSERT_TRUE(f.UntilPlaying());
    SceneController& m = *f.match;
    // Everything in the stock goes to the discard pile.
    TableScript::EmptyStockUnderPile(m);
    f.Frames(1);
    EXPECT_TRUE(m.Shows(CardTable::TableButton::Shuffle));
    // Taking the pile's top gives him eight cards: the button goes.
    f.TapAt(m.Pile().back()->Object()->position.xy());
    // The tap takes the card at once, but the button keeps its old state until the next frame has
    // run.
    EXPECT_EQ(m.PlayerHand().handPlayer.size(), 8u);
    f.Frames(1);
    EXPECT_FALSE(m.Shows(CardTable::TableButton::Shuffle));
    // With seven cards again but his discard still pending it stays hidden.
    ASSERT_TRUE(f.UntilIdle());
    // Sorting orders rise along the row, so later cards lie above the first one. The tap keeps to
    // its left side to be sure to hit it.
    f.TapAt(m.PlayerHand().handPlayer.front()->Object()->position.xy() + Vec2{-0.4f, 0.0f});
    EXPECT_TRUE(m.DiscardPending());
    EXPECT_FALSE(m.Shows(CardTable::TableButton::Shuffle));
}

// The refill keeps the pile's top card where it is and turns the rest into the stock. With 14 of
// the 50 cards in the hands, a pile of 36 becomes 1 on the pile and 35 in the stock.
TEST(MatchFlowTest, HumanRefillsTheStockWithTheShuffleButton) {
    MatchFixture f;
    f.Open();
    ASSERT_TRUE(f.UntilPlaying());
    SceneController& m = *f.match;
    TableScript::EmptyStockUnderPile(m);
    // Counted before the click, because the refill changes both lists at once.
    const std::size_t pile = m.Pile().size();
    f.Frames(1);
    ASSERT_TRUE(f.driver.Click("shuffleDiscardedCardsButton"));
    EXPECT_EQ(m.ObjectOf(CardTable::TableObject::Alert)->label->text, "Shuffling ");
    EXPECT_EQ(m.Pile().size(), 1u);
    EXPECT_EQ(m.Stock().size(), pile - 1);
    // The lists are right immediately, but the images are compared only when the cards have come
    // to rest.
    ASSERT_TRUE(f.UntilIdle());
    EXPECT_EQ(m.Pile().back()->ShownImage(), m.Pile().back()->frontCard);
    for (const Card* card : m.Stock()) {
        EXPECT_EQ(card->ShownImage(), card->backCard);
    }
}

TEST(MatchFlowTest, GlowsPulseWhileTheHumanHasToDraw) {
    MatchFixture f;
    f.Open();
    ASSERT_TRUE(f.UntilPlaying());
    f.Frames(1);
    SceneController& m = *f.match;
    EXPECT_TRUE(m.ObjectOf(CardTable::TableObject::StockGlow)->visible);
    EXPECT_TRUE(m.ObjectOf(CardTable::TableObject::PileGlow)->visible);
    // A visible glow could be still; a running tween is what shows that it pulses.
    EXPECT_GT(m.ObjectOf(CardTable::TableObject::StockGlow)->TweenCount(), 0);
    f.TapAt(m.Stock().front()->Object()->position.xy());
    EXPECT_EQ(m.PlayerHand().handPlayer.size(), 8u);
    // The play step does nothing while the drawn card moves to its place.
    ASSERT_TRUE(f.UntilIdle());
    f.Frames(1);
    EXPECT_FALSE(m.ObjectOf(CardTable::TableObject::StockGlow)->visible);
    EXPECT_FALSE(m.ObjectOf(CardTable::TableObject::PileGlow)->visible);
}

TEST(MatchFlowTest, InputIsIgnoredWhileTheAlertShows) {
    MatchFixture f;
    f.Open();
    // UntilPlaying would wait until the alert is gone, so this stops at the state alone.
    ASSERT_TRUE(f.Until([&] { return f.match->State() == GameState::Playing; }));
    SceneController& m = *f.match;
    ASSERT_TRUE(m.ObjectOf(CardTable::TableObject::Alert)->visible);
    // TapAt runs one frame, which lets the alert run out and ends the loop.
    while (m.ObjectOf(CardTable::TableObject::Alert)->visible) {
        f.TapAt(m.Stock().front()->Object()->position.xy());
        ASSERT_EQ(m.PlayerHand().handPlayer.size(), 7u);
    }
    ASSERT_TRUE(f.UntilIdle());
    // The same tap as in the loop now draws a card, so the earlier ones were refused because of
    // the alert and not for missing the stock.
    f.TapAt(m.Stock().front()->Object()->position.xy());
    EXPECT_EQ(m.PlayerHand().handPlayer.size(), 8u);
}

TEST(MatchFlowTest, TwoAlertsInOneFrameShowTheSecondTextForOneSecond) {
    MatchFixture f;
    f.Open();
    ASSERT_TRUE(f.UntilPlaying());
    SceneController& m = *f.match;
    m.ShowAlert("first");
    m.ShowAlert("second");
    EXPECT_EQ(m.ObjectOf(CardTable::TableObject::Alert)->label->text, "second");
    EXPECT_TRUE(m.CheckAnimations()) << "the alert closes the gate";
    // At 60 frames a second, 55 frames are about 0.92 s and 65 are about 1.08 s. Two alerts that
    // queued up, one second each, would still show at the second check.
    f.Frames(55);
    EXPECT_TRUE(m.ObjectOf(CardTable::TableObject::Alert)->visible);
    f.Frames(10);
    EXPECT_FALSE(m.ObjectOf(CardTable::TableObject::Alert)->visible);
    EXPECT_FALSE(m.CheckAnimations());
}

TEST(MatchFlowTest, SortingOrdersOfTheTableAndTheDuplicateCheck) {
    MatchFixture f;
    f.Open();
    ASSERT_TRUE(f.UntilPlaying());
    SceneController& m = *f.match;
    m.ReorderDrawCards();
    auto order = [](const Card* c) { return c->Object()->sortingOrder; };
    // The stock counts down from 108 because its front card is the top one: index 3 gives 105.
    // Both hands count up from 158, so index 6 gives 164. The pile lies above them all.
    EXPECT_EQ(order(m.Pile()[0]), 208);
    EXPECT_EQ(order(m.Stock()[0]), 108);
    EXPECT_EQ(order(m.Stock()[3]), 105);
    EXPECT_EQ(order(m.PlayerHand().handPlayer[0]), 158);
    EXPECT_EQ(order(m.PlayerHand().handPlayer[6]), 164);
    EXPECT_EQ(order(m.RivalHand().handPlayer[2]), 160);

    // A card that is in the stock and in a hand at once is reported; play goes on.
    std::vector<std::string> lines;
    // The sink holds a reference to lines and must be removed before that vector goes out of
    // scope.
    Log::SetSink([&lines](LogLevel, std::string_view line) { lines.emplace_back(line); });
    Card* stray = m.Stock().front();
    TableScript::RivalRow(m).push_back(stray);
    m.ReorderDrawCards();
    // The stray card is taken out again before another frame runs, so play never sees it in two
    // places.
    TableScript::RivalRow(m).pop_back();
    // Done before the ASSERT below, which would leave the test on failure with the sink still set.
    Log::SetSink({});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "Duplicidad de la carta " + stray->CardID + " en las cartas de la cpu y el mazo");
}

}  // namespace

namespace {

// A new fixture for each setting starts with an empty list of played sounds. UntilPlaying covers
// the shuffle, the deal and the first discard, so at least 7 + 1 flips are due with the sound on
// and nothing at all with it off.
TEST(MatchSoundTest, SoundOffSilencesTheShuffleAndTheCardFlips) {
    for (int sound : {1, 0}) {
        MatchFixture f;
        f.store.SetInt(SettingsKeys::Sound, sound);
        f.Open();
        ASSERT_TRUE(f.UntilPlaying());
        const auto& played = f.driver.Backend().PlayedSounds();
        const auto flips = std::count(played.begin(), played.end(), "Sounds/flip");
        const auto shuffles = std::count(played.begin(), played.end(), "Sounds/shuffle");
        if (sound == 1) {
            EXPECT_EQ(shuffles, 1);
            EXPECT_GE(flips, 8) << "the human's seven cards and the first discard turn over";
        } else {
            EXPECT_TRUE(played.empty()) << played.size() << " sounds with the sound off";
        }
    }
}

}  // namespace
