#include <gtest/gtest.h>

#include "hand/HandTestSupport.h"

TEST(MeldSearch, ListsGroupsInGenerationOrderAndPrefersTheSetAndShortRun) {
    TestDeck deck(40, 0);
    Player p = Evaluated(deck, "5O 6O 7O 8O 5C 5E 9B");
    EXPECT_EQ(Ids(p.handPlayerAux), "5O 5C 5E 6O 7O 8O 9B");
    EXPECT_EQ(Groups(p.multiList),
              "[5O 5C] [5O 5C 5E] [5O 5E] [5O 6O] [5O 6O 7O] [5O 6O 7O 8O] [5C 5E] [6O 7O] "
              "[6O 7O 8O] [7O 8O]");
    EXPECT_EQ(BestMelds(p), "[5O 5C 5E] [6O 7O 8O]");
    EXPECT_EQ(p.bestPlayCards.deadwood, 10);
    EXPECT_EQ(p.bestPlayCards.numCards, 6);
}

TEST(MeldSearch, SetOfFourBeatsRunWhenTheNeededThreeSetIsNoCandidate) {
    TestDeck deck(48, 0);
    Player p = Evaluated(deck, "4E 5O 5C 5E 5B 6E 12O");
    EXPECT_EQ(Groups(p.multiList).find("[5O 5C 5B]"), std::string::npos);
    EXPECT_EQ(BestMelds(p), "[5O 5C 5E 5B]");
    EXPECT_EQ(p.bestPlayCards.deadwood, 20);
}
