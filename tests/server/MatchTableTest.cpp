/*
 * Calls MatchTable directly, with no connections in between, and checks the rules the server holds
 * both seats to: the deal, turn order, draws, discards, reshuffles, closes, lay-offs and scoring.
 * An accepted move returns an empty optional and a refused one a ServerError, which is why results
 * are compared with std::nullopt. The fixture deals a stacked deck with seat 0 as dealer, and a
 * turn is then a draw followed by a discard. After a close, both FinishLayoff and FinishClose have
 * to come before ScoreRound.
 */
#include <gtest/gtest.h>

#include "server/MatchTable.h"
#include "server/ServerHarness.h"
#include "shuffle/DeckSeed.h"

namespace {

using Ids = std::vector<std::string>;

// The first reshuffle of a round dealt from `seed`.
MatchTable::PileShuffle SeedShuffle(std::uint8_t seedByte) {
    // The returned function holds its own copy of the seed, so it gives the same order again for
    // the same pile. The reshuffle test relies on this to work out the expected order with a
    // second call.
    DeckSeed::Bytes seed{};
    seed.fill(seedByte);
    return [seed](Ids pile) { return DeckSeed::ReshuffleOrder(seed, 1, std::move(pile)); };
}

// Seat 0 deals, so seat 1 holds the first seven cards and moves first.
struct TableFixture : ::testing::Test {
    // Hands are given by role, the non-dealer's first, and the final 0 makes seat 0 the dealer. A
    // failed ASSERT leaves only this helper; the calling test carries on.
    void Deal(const Ids& nonDealer, const Ids& dealer, const std::string& discard,
              const Ids& stockTop) {
        ASSERT_TRUE(table.StartRound(DeckWith(nonDealer, dealer, discard, stockTop), 0));
    }
    // One draw from the stock and one discard for the player to move.
    void DrawAndDiscard(const std::string& draw, const std::string& discard) {
        // Read once before the draw: the discard passes the turn, so asking Turn() again
        // afterwards would name the other seat.
        const int seat = table.Turn();
        ASSERT_EQ(table.PickDeckCard(seat, draw), std::nullopt);
        ASSERT_EQ(table.PlayCard(seat, discard), std::nullopt);
    }
    MatchTable table;
};

TEST_F(TableFixture, DealsByPositionAndTheNonDealerMovesFirst) {
    Deal({"1O", "2O", "3O", "4O", "5O", "6O", "7O"}, {"1C", "2C", "3C", "4C", "5C", "6C", "7C"},
         "1E", {"2E", "3E"});
    EXPECT_EQ(table.HandIds(1), (Ids{"1O", "2O", "3O", "4O", "5O", "6O", "7O"}));
    EXPECT_EQ(table.HandIds(0), (Ids{"1C", "2C", "3C", "4C", "5C", "6C", "7C"}));
    EXPECT_EQ(table.PileIds(), Ids{"1E"});
    // Two hands of 7 and one face-up card leave 50 - 15 = 35 cards, and the stock is drawn from
    // index 0.
    EXPECT_EQ(table.StockIds().size(), 35u);
    EXPECT_EQ(table.StockIds()[0], "2E");
    EXPECT_EQ(table.Turn(), 1);
    EXPECT_EQ(table.RoundNumber(), 1);
}

TEST_F(TableFixture, RejectsDeckOrdersThatAreNotTheDeck) {
    // Three wrong decks in turn: 49 cards, 50 cards with 1O twice, and 50 cards with an id the
    // deck does not have. The right size is therefore not enough, and a refused start does not
    // count as a round.
    Ids order = DeckShuffler::OnlineDeckIds();
    order.pop_back();
    EXPECT_FALSE(table.StartRound(order, 0));
    order.push_back("1O");  // duplicate
    EXPECT_FALSE(table.StartRound(order, 0));
    order.back() = "13O";
    EXPECT_FALSE(table.StartRound(order, 0));
    EXPECT_EQ(table.RoundNumber(), 0);
}

TEST_F(TableFixture, RefusedMovesChangeNothing) {
    Deal({"1O", "2O", "3O", "4O", "5O", "6O", "7O"}, {"1C", "2C", "3C", "4C", "5C", "6C", "7C"},
         "1E", {"2E", "3E"});
    const auto stock = table.StockIds();
    const auto hand = table.HandIds(1);
    EXPECT_EQ(table.PickDeckCard(0, "2E"), ServerError::NotYourTurn);
    EXPECT_EQ(table.PickDeckCard(1, "3E"), ServerError::CardNotThere);
    EXPECT_EQ(table.PickTableCard(1, "2E"), ServerError::CardNotThere);
    // Seat 1 still holds seven cards; a discard needs the eighth, which comes from a draw.
    EXPECT_EQ(table.PlayCard(1, "1O"), ServerError::WrongHandSize);
    EXPECT_EQ(table.Layoff(0, "1C"), ServerError::WrongPhase);
    std::vector<std::string> newStock;
    EXPECT_EQ(table.Reshuffle(1, {"1E"}, SeedShuffle(1), newStock),
              ServerError::ReshuffleNotAllowed);
    EXPECT_EQ(table.StockIds(), stock);
    EXPECT_EQ(table.HandIds(1), hand);
    EXPECT_EQ(table.PileIds(), Ids{"1E"});

    // Taking 1E brings the hand to eight, so another draw is refused until a discard. The card
    // just taken may go straight back, and that ends the turn.
    ASSERT_EQ(table.PickTableCard(1, "1E"), std::nullopt);
    EXPECT_EQ(table.PickDeckCard(1, "2E"), ServerError::WrongHandSize) << "a second draw";
    EXPECT_EQ(table.PlayCard(1, "1C"), ServerError::CardNotThere) << "the opponent's card";
    EXPECT_EQ(table.PlayCard(1, "1E"), std::nullopt);
    EXPECT_EQ(table.Turn(), 0);
}

TEST_F(TableFixture, ReshuffleKeepsOneCardUpAndStocksTheRest) {
    Deal({"1O", "2O", "3O", "4O", "5O", "6O", "7O"}, {"1C", "2C", "3C", "4C", "5C", "6C", "7C"},
         "1E", {});
    // Empty the stock: 35 cards, drawn and discarded in turn.
    while (!table.StockIds().empty()) {
        const std::string top = table.StockIds()[0];
        DrawAndDiscard(top, top);
    }
    // 35 turns starting with seat 1 leave seat 0 to move. The pile is the first face-up card plus
    // 35 discards, 36 in all.
    const int seat = table.Turn();
    const Ids pile = table.PileIds();
    ASSERT_EQ(pile.size(), 36u);
    std::vector<std::string> newStock;
    const MatchTable::PileShuffle shuffle = SeedShuffle(5);
    Ids wrongOrder = pile;
    // The caller has to name the pile in its exact order: the same 36 cards with two of them
    // swapped are refused.
    std::swap(wrongOrder[0], wrongOrder[1]);
    EXPECT_EQ(table.Reshuffle(seat, wrongOrder, shuffle, newStock),
              ServerError::ReshuffleNotAllowed);
    EXPECT_EQ(table.Reshuffle(1 - seat, pile, shuffle, newStock), ServerError::NotYourTurn);
    // An order that is not the pile's cards is refused and changes nothing.
    const MatchTable::PileShuffle foreign = [](Ids ids) {
        ids.back() = "1O";
        return ids;
    };
    const MatchTable::PileShuffle shorter = [](Ids ids) {
        ids.pop_back();
        return ids;
    };
    const MatchTable::PileShuffle doubled = [](Ids ids) {
        ids.back() = ids.front();
        return ids;
    };
    // The first function brings in 1O, which is in seat 1's hand, the second returns 35 ids, and
    // the third keeps 36 but repeats one. Comparing sizes would catch only the second.
    for (const auto& bad : {foreign, shorter, doubled}) {
        EXPECT_EQ(table.Reshuffle(seat, pile, bad, newStock), ServerError::ReshuffleNotAllowed);
        EXPECT_EQ(table.PileIds(), pile);
        EXPECT_EQ(table.Reshuffles(), 0);
    }
    ASSERT_EQ(table.Reshuffle(seat, pile, shuffle, newStock), std::nullopt);
    EXPECT_EQ(table.Reshuffles(), 1);
    const Ids expectedOrder = shuffle(pile);
    EXPECT_EQ(table.PileIds(), Ids{expectedOrder[0]});
    EXPECT_EQ(newStock, Ids(expectedOrder.begin() + 1, expectedOrder.end()));
    EXPECT_EQ(newStock.size(), 35u);
    EXPECT_EQ(table.StockIds(), newStock);
    ASSERT_EQ(table.PileIds().size(), 1u);
    Ids all = newStock;
    all.push_back(table.PileIds()[0]);
    std::sort(all.begin(), all.end());
    Ids expected = pile;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
    // Without shuffling, the last discard would stay face up and the other 35 cards would form the
    // stock in pile order.
    EXPECT_NE(newStock, Ids(pile.begin(), pile.end() - 1)) << "shuffled";
    // A reshuffle does not use up the turn: the same seat goes on to draw.
    EXPECT_EQ(table.PickDeckCard(seat, newStock[0]), std::nullopt);
}

// Seat 1 knocks with eight cards: the close card goes face down on the pile, the opponent lays
// off, and the points follow the kind of close.
TEST_F(TableFixture, KnockWithEightCardsLaysTheCloseCardAndScores) {
    // Seat 1 has the run 1O 2O 3O and the set 4C 4E 4B. After drawing 3B its loose cards are 12B,
    // worth 10, and 3B; closing puts 12B down and leaves 3 points.
    Deal({"1O", "2O", "3O", "4C", "4E", "4B", "12B"}, {"5O", "12C", "11E", "10B", "9C", "6C", "7E"},
         "1B", {"2B", "8E", "3B"});
    DrawAndDiscard("2B", "2B");
    DrawAndDiscard("8E", "8E");
    ASSERT_EQ(table.PickDeckCard(1, "3B"), std::nullopt);  // 1O 2O 3O 4C 4E 4B 12B 3B
    MatchTable::CloseInfo info;
    EXPECT_EQ(table.Close(1, 1, info), ServerError::CloseNotAllowed) << "not a -10 hand";
    ASSERT_EQ(table.Close(1, 0, info), std::nullopt);
    EXPECT_EQ(info.closeCard, "12B");
    EXPECT_EQ(info.closer, 1);
    EXPECT_EQ(table.PileIds().back(), "12B");
    EXPECT_EQ(info.closerHand.size(), 7u);
    EXPECT_EQ(table.CurrentPhase(), MatchTable::Phase::Closing);
    EXPECT_EQ(table.PlayCard(0, "5O"), ServerError::WrongPhase);

    EXPECT_EQ(table.Layoff(1, "5O"), ServerError::NotYourTurn) << "the closer does not lay off";
    EXPECT_EQ(table.Layoff(0, "12C"), ServerError::LayoffNotAllowed);
    EXPECT_EQ(table.Layoff(0, "4O"), ServerError::CardNotThere);
    EXPECT_EQ(table.Layoff(0, "5O"), ServerError::LayoffNotAllowed) << "4O is not there";
    table.FinishLayoff(0);
    EXPECT_FALSE(table.ReadyToScore());
    table.FinishClose(1);
    ASSERT_TRUE(table.ReadyToScore());
    const MatchTable::RoundResult result = table.ScoreRound();
    EXPECT_EQ(result.roundPoints[1], 3);
    // Cards 10 to 12 count 10 each, so seat 0 is left with 57. Neither total is beyond 100, hence
    // no winner yet.
    EXPECT_EQ(result.roundPoints[0], 5 + 10 + 10 + 10 + 9 + 6 + 7);
    EXPECT_EQ(result.totals[1], 3);
    EXPECT_FALSE(result.winner.has_value());
    EXPECT_EQ(table.CurrentPhase(), MatchTable::Phase::RoundOver);
}

TEST_F(TableFixture, LayoffOntoARunThatGrows) {
    Deal({"1O", "2O", "3O", "4C", "4E", "4B", "3B"}, {"4O", "5O", "12C", "11E", "10B", "9C", "6C"},
         "1B", {"2B", "8E"});
    DrawAndDiscard("2B", "2B");
    DrawAndDiscard("8E", "8E");
    MatchTable::CloseInfo info;
    // Seat 1 closes at the start of its turn without drawing, so there is no eighth card to lay
    // face down.
    ASSERT_EQ(table.Close(1, 0, info), std::nullopt);
    EXPECT_EQ(info.closeCard, "") << "closed with seven cards";
    EXPECT_EQ(table.Layoff(0, "5O"), ServerError::LayoffNotAllowed) << "needs 4O first";
    ASSERT_EQ(table.Layoff(0, "4O"), std::nullopt);
    ASSERT_EQ(table.Layoff(0, "5O"), std::nullopt);
    // Laid-off cards join the closer's hand, 7 + 2 = 9, yet the closer still scores only its loose
    // 3B.
    EXPECT_EQ(table.HandIds(1).size(), 9u);
    // The two finishes come in the opposite order to the knock test; scoring needs both, in either
    // order.
    table.FinishClose(1);
    table.FinishLayoff(0);
    const MatchTable::RoundResult result = table.ScoreRound();
    EXPECT_EQ(result.roundPoints[1], 3);
    EXPECT_EQ(result.roundPoints[0], 10 + 10 + 10 + 9 + 6);
    EXPECT_EQ(result.hands[0], (Ids{"12C", "11E", "10B", "9C", "6C"}));
}

// 4E 5O 5C 5E 5B 6E 1O: in this order the set 5O 5C 5B is no candidate, every set of three
// fives holds 5E, and the best play is the four fives with deadwood 11. A device showing the
// fives as 5O 5C 5B 5E finds 4E 5E 6E + 5O 5C 5B with deadwood 1 and offers the knock: the
// server accepts it and scores the round in that order.
TEST_F(TableFixture, CloseIsAcceptedWhenAnOrderOfEqualCardsAllowsIt) {
    Deal({"4E", "5O", "5C", "5E", "5B", "6E", "1O"}, {"12C", "11C", "10C", "9E", "8E", "7B", "2B"},
         "3C", {"9B", "10B"});
    // Two turns that throw back what they drew: the hands stay as dealt and the move returns to
    // seat 1.
    DrawAndDiscard("9B", "9B");
    DrawAndDiscard("10B", "10B");
    MatchTable::CloseInfo info;
    ASSERT_EQ(table.Close(1, 0, info), std::nullopt);
    EXPECT_EQ(info.closerHand.size(), 7u);
    table.FinishClose(1);
    table.FinishLayoff(0);
    // Only 1O is left over. With the four fives kept together it would have been 4 + 6 + 1 = 11.
    EXPECT_EQ(table.ScoreRound().roundPoints[1], 1);
}

TEST(MatchTableWinner, SymmetricRuleWithClosersTieBreak) {
    struct Case {
        int closerTotal, otherTotal;
        std::optional<int> winner;  // seat, closer is 0
    };
    // A total has to go past 100 or -100 to end the match; exactly 100 or -100 does not. Then the
    // lower total wins, so 105 against 110 goes to the closer, and equal totals go to the closer
    // too.
    const Case cases[] = {
        {50, 60, std::nullopt}, {100, -100, std::nullopt},
        {101, 20, 1},           {20, 101, 0},
        {-101, 20, 0},          {20, -101, 1},
        {101, -101, 1},         {-101, 101, 0},
        {105, 110, 0},          {110, 105, 1},
        {105, 105, 0},          {-105, -110, 1},
        {-110, -105, 0},        {-105, -105, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchTable::DecideWinner(0, c.closerTotal, c.otherTotal), c.winner)
            << c.closerTotal << " : " << c.otherTotal;
        // The totals are passed by role and the result is a seat. With 101 : 20 the non-closer
        // wins, which is seat 1 when seat 0 closed and seat 0 when seat 1 closed.
        const auto mirrored = MatchTable::DecideWinner(1, c.closerTotal, c.otherTotal);
        EXPECT_EQ(mirrored.has_value(), c.winner.has_value());
        if (c.winner) {
            EXPECT_EQ(*mirrored, 1 - *c.winner) << "seat-independent";
        }
    }
}

}  // namespace
