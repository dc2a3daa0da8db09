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

}  // namespace
