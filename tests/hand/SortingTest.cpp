/*
 * Checks the orders in which a hand can be shown: by rank, by suit, or with the best melds in
 * front. The meld order needs an evaluated hand because it reads the best play; swapping and the
 * list sorts work without one.
 */
#include <gtest/gtest.h>

#include "hand/HandTestSupport.h"

namespace {

TEST(Sorting, RankSuitAndMeldOrdersOfAnEvaluatedHand) {
    TestDeck deck(40, 0);
    struct Case {
        const char* name;
        void (*sort)(Player&);
        const char* expected;
    };
    // Cards that compare equal keep their place in the hand, hence 5E 5C 5O in the rank order. In
    // the suit order, cards of one suit rise by value.
    const Case cases[] = {
        {"rank", [](Player& p) { p.SortByRank(); }, "5E 5C 5O 6O 7O 8O 9B"},
        {"suit", [](Player& p) { p.SortBySuit(); }, "9B 5C 5E 5O 6O 7O 8O"},
        {"melds, rest by rank", [](Player& p) { p.SortByMelds(true, false); },
         "5E 5C 5O 6O 7O 8O 9B"},
    };
    for (const Case& c : cases) {
        Player p = Evaluated(deck, "9B 5E 7O 5C 8O 6O 5O");
        c.sort(p);
        EXPECT_EQ(Ids(p.handPlayer), c.expected) << c.name;
    }
}

TEST(Sorting, MeldOrderPutsTheRestInTheChosenOrder) {
    TestDeck deck(48, 0);
    struct Case {
        bool byRank, bySuit;
        const char* expected;
    };
    // Best meld [1O 2O 3O]; moving it to the front leaves the rest as 12C 9E 4B 2B.
    for (const Case c :
         {Case{true, false, "1O 2O 3O 2B 4B 9E 12C"}, Case{false, true, "1O 2O 3O 4B 2B 12C 9E"},
          Case{false, false, "1O 2O 3O 12C 9E 4B 2B"}}) {
        Player p = Evaluated(deck, "12C 3O 4B 1O 9E 2O 2B");
        p.SortByMelds(c.byRank, c.bySuit);
        EXPECT_EQ(Ids(p.handPlayer), c.expected) << c.byRank << c.bySuit;
    }
}

TEST(Sorting, NoMeldsLeavesTheHandAsItIs) {
    TestDeck deck(48, 0);
    Player p = Evaluated(deck, "12C 3O 4B 1O 9E 7O 2B");
    p.SortByMelds(false, false);
    EXPECT_EQ(Ids(p.handPlayer), "12C 3O 4B 1O 9E 7O 2B");
}

TEST(Sorting, JokerSortsBetweenEspadasAndOros) {
    TestDeck deck(48, 2);
    Player p = Evaluated(deck, "3O 1J 5E 2B 7C");
    p.SortBySuit();
    // The suit letters sort alphabetically, B C E J O, which puts the J of a joker before O.
    EXPECT_EQ(Ids(p.handPlayer), "2B 7C 5E 1J 3O");
}

TEST(Sorting, MeldOrderKeepsGroupOrderWithJokersWhereTheyStand) {
    TestDeck deck(48, 2);
    Player p = Evaluated(deck, "9B 6O 1J 4O 5O 12C 11E");
    ASSERT_EQ(BestMelds(p), "[4O 5O 6O 1J]");
    p.SortByMelds(false, true);
    EXPECT_EQ(Ids(p.handPlayer), "4O 5O 6O 1J 9B 12C 11E");
}

TEST(Sorting, SwapExchangesTwoPositionsAndIgnoresBadOnes) {
    TestDeck deck(48, 0);
    Player p;
    p.handPlayer = deck.Hand("1O 2O 3O 4O");
    p.Swap(0, 3);
    EXPECT_EQ(Ids(p.handPlayer), "4O 2O 3O 1O");
    // Position 4 is one past the end of four cards.
    p.Swap(1, 4);
    p.Swap(-1, 2);
    EXPECT_EQ(Ids(p.handPlayer), "4O 2O 3O 1O");
    CardList list = deck.Hand("5C 6C");
    Player::Swap(list, 0, 1);
    EXPECT_EQ(Ids(list), "6C 5C");
}

TEST(Sorting, StableSortsOfOneList) {
    TestDeck deck(48, 2);
    CardList list = deck.Hand("5E 3B 5C 1J 3O 5B");
    Player::SortOneList(list);
    EXPECT_EQ(Ids(list), "1J 3B 3O 5E 5C 5B");
    Player::SortOneListBySuit(list);
    // Sorting by suit after rank keeps the rank order within each suit, so 3B stays before 5B.
    EXPECT_EQ(Ids(list), "3B 5B 5C 5E 1J 3O");
}

}  // namespace
