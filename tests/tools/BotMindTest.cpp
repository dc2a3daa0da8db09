#include "tools/BotMind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "hand/HandTestSupport.h"
#include "platform/RandomSource.h"

namespace {

constexpr int kVeryHard = 3;

class BotMindTest : public ::testing::Test {
  protected:
    TestDeck deck{48, 0};
    SeededRandom random{7};
    BotMind mind{random, kVeryHard, 5, 0};
    Player seat;

    void Deal(const std::string& ids) {
        seat.handPlayer = deck.Hand(ids);
        seat.FindBestPlay();
    }

    // Every card NextLayOff offers until it offers none.
    std::vector<std::string> Offers() {
        std::vector<std::string> ids;
        while (Card* card = mind.NextLayOff(seat)) {
            ids.push_back(card->CardID);
        }
        return ids;
    }
};

TEST_F(BotMindTest, LayOffOffersEachDeadwoodCardOnceThenNone) {
    Deal("1O 2O 3O 5C 9E 12B 7C");
    const std::vector<std::string> offers = Offers();
    const std::set<std::string> unique(offers.begin(), offers.end());
    EXPECT_EQ(unique, (std::set<std::string>{"5C", "9E", "12B", "7C"}));
    EXPECT_EQ(offers.size(), unique.size());
    EXPECT_FALSE(mind.CardWentOver());
    EXPECT_EQ(mind.NextLayOff(seat), nullptr) << "an exhausted lay-off stays exhausted";
}

TEST_F(BotMindTest, LayOffTriesEveryCardAgainAfterOneGoesOver) {
    Deal("1O 2O 3O 5C 9E 12B 7C");
    ASSERT_EQ(Offers().size(), 4u);
    // One card went over to the closer's melds.
    auto& hand = seat.handPlayer;
    hand.erase(std::find(hand.begin(), hand.end(), deck.Get("9E")));
    seat.FindBestPlay();
    Card* first = mind.NextLayOff(seat);
    EXPECT_TRUE(mind.CardWentOver());
    ASSERT_NE(first, nullptr);
    const std::vector<std::string> rest = Offers();
    EXPECT_FALSE(mind.CardWentOver());
    EXPECT_EQ(rest.size(), 2u);
    EXPECT_EQ(std::count(rest.begin(), rest.end(), "9E"), 0);
}

TEST_F(BotMindTest, EndLayOffStartsTheNextLayOffAfresh) {
    Deal("1O 2O 3O 5C 9E 12B 7C");
    ASSERT_EQ(Offers().size(), 4u);
    mind.EndLayOff();
    // A smaller hand in the next lay-off is not a card going over.
    auto& hand = seat.handPlayer;
    hand.erase(std::find(hand.begin(), hand.end(), deck.Get("5C")));
    seat.FindBestPlay();
    EXPECT_EQ(Offers().size(), 3u);
    EXPECT_FALSE(mind.CardWentOver());
}

TEST_F(BotMindTest, TakeDecisionIsMadeOnceATurn) {
    const CardList hand = deck.Hand("1O 2O 5C 9E 12B 7C 4E");
    mind.MirrorHand(hand);
    const CardList melds = deck.Hand("10B 3O");  // 3O completes the run of oros
    const CardList useless = deck.Hand("10B 11C");
    EXPECT_TRUE(mind.WantsPile(hand, melds, 1, 1));
    EXPECT_TRUE(mind.WantsPile(hand, useless, 1, 1)) << "the same turn keeps its decision";
    EXPECT_FALSE(mind.WantsPile(hand, useless, 2, 2));
    EXPECT_EQ(Ids(mind.Cpu().handPlayer), Ids(hand)) << "the mirrored hand is put back";
    mind.Reset();
    mind.MirrorHand(hand);
    EXPECT_TRUE(mind.WantsPile(hand, melds, 2, 2)) << "a new round decides again";
}

TEST_F(BotMindTest, EmptyPileIsNeverWanted) {
    const CardList hand = deck.Hand("1O 2O 5C 9E 12B 7C 4E");
    mind.MirrorHand(hand);
    EXPECT_FALSE(mind.WantsPile(hand, {}, 1, 1));
}

// The simulator's take: decided again when a refill turns up a new card on the pile, and the
// discard chosen with the pile's card in hand is what it then throws.
class PlannedTakeTest : public ::testing::Test {
  protected:
    TestDeck deck{48, 2};
    SeededRandom random{3};
    BotMind mind{random, 4, 5, 0};
    Player seat;

    void Deal(const std::string& ids) {
        seat.handPlayer = deck.Hand(ids);
        seat.FindBestPlay();
        mind.MirrorSeat(seat);
    }
    bool Wants(const CardList& pile, int turn) {
        return mind.WantsPileWithPlan(seat, pile, turn, turn, 40);
    }
    // The seat after taking the pile's top.
    CardList Took(const CardList& pile) {
        CardList hand = seat.handPlayer;
        hand.push_back(pile.back());
        return hand;
    }
};

TEST_F(PlannedTakeTest, DecidesAgainWhenThePilesCardChangesWithinTheTurn) {
    Deal("1O 2O 5C 9E 12B 7C 4E");
    const CardList useless = deck.Hand("10B 11C");
    const CardList melds = deck.Hand("10B 3O");  // 3O completes the run of oros
    EXPECT_FALSE(Wants(useless, 1));
    EXPECT_TRUE(Wants(melds, 1)) << "a refill turned up a card that melds";
    EXPECT_TRUE(Wants(melds, 1));
    EXPECT_EQ(Ids(mind.Cpu().handPlayer), Ids(seat.handPlayer)) << "the mirrored hand is put back";
    // The one-decision-a-turn take keeps its first answer for the same change.
    BotMind online{random, 4, 5, 0};
    online.MirrorHand(seat.handPlayer);
    EXPECT_FALSE(online.WantsPile(seat.handPlayer, useless, 1, 1));
    EXPECT_FALSE(online.WantsPile(seat.handPlayer, melds, 1, 1));
}

TEST_F(PlannedTakeTest, ThrowsThePlannedDiscardWhileItIsInTheHand) {
    Deal("1O 2O 5C 9E 12B 7C 4E");
    const CardList pile = deck.Hand("10B 3O");
    ASSERT_TRUE(Wants(pile, 1));
    const CardList eight = Took(pile);
    mind.MirrorHand(eight);
    Card* planned = mind.PlannedDiscard(eight, pile, 40);
    ASSERT_NE(planned, nullptr);
    EXPECT_NE(planned, pile.back()) << "the taken card is not thrown back";
    EXPECT_NE(std::find(eight.begin(), eight.end(), planned), eight.end());

    // A twin that made the same plan, whose hand no longer holds the plan's card, makes the
    // usual choice from the hand it holds.
    SeededRandom twinRandom{3};
    BotMind twin{twinRandom, 4, 5, 0};
    twin.MirrorSeat(seat);
    ASSERT_TRUE(twin.WantsPileWithPlan(seat, pile, 1, 1, 40));
    CardList other = eight;
    other.erase(std::find(other.begin(), other.end(), planned));
    other.push_back(deck.Get("11O"));
    twin.MirrorHand(other);
    Card* fallback = twin.PlannedDiscard(other, pile, 40);
    ASSERT_NE(fallback, nullptr);
    EXPECT_NE(std::find(other.begin(), other.end(), fallback), other.end());
}

// Extreme's discard with the pile's 3E in this hand is 3E: the card melds more but is not taken,
// where the one-decision take would take it.
TEST_F(PlannedTakeTest, DoesNotTakeACardItWouldThrowStraightBack) {
    Deal("4C 8E 5C 2C 1O 6E 2J");
    const CardList pile = deck.Hand("2O 3B 9O 1E 9C 3E");
    EXPECT_FALSE(Wants(pile, 1));
    BotMind online{random, 4, 5, 0};
    online.MirrorHand(seat.handPlayer);
    EXPECT_TRUE(online.WantsPile(seat.handPlayer, pile, 1, 1));
}

}  // namespace
