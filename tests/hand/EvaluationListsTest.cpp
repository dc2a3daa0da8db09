// The play list is written out when first read: what the lists show must be the evaluation
// they come from, whenever and from whichever copy they are read.
#include <gtest/gtest.h>

#include <string>

#include "hand/HandTestSupport.h"

namespace {

std::string Plays(const Player& p) {
    std::string out;
    for (const PlayCards& play : p.playCards) {
        out += "(";
        for (int meld : play.melds) {
            out += std::to_string(meld) + " ";
        }
        out += std::to_string(play.numCards) + " " + std::to_string(play.unusedCards) + " " +
               std::to_string(play.deadwood) + " " + std::to_string(play.numJokers) + ")";
    }
    return out;
}

// What an evaluation shows when it is read at once.
struct Shown {
    std::string groups;
    std::string plays;
    std::size_t groupCount;
    std::size_t playCount;
};

// Every hand of these tests holds a meld, so a twin with no play shows a broken evaluation.
Shown ReadAtOnce(const TestDeck& deck, const std::string& ids) {
    Player p = Evaluated(deck, ids);
    EXPECT_FALSE(p.playCards.empty()) << ids;
    return Shown{Groups(p.multiList), Plays(p), p.multiList.size(), p.playCards.size()};
}

void ExpectShows(const Player& p, const Shown& want, const std::string& where) {
    // Sizes first: they are counted without writing the lists out.
    EXPECT_EQ(p.multiList.size(), want.groupCount) << where;
    EXPECT_EQ(p.playCards.size(), want.playCount) << where;
    EXPECT_EQ(Groups(p.multiList), want.groups) << where;
    EXPECT_EQ(Plays(p), want.plays) << where;
}

// Hands with sets, runs and both jokers, of seven and eight cards.
const char* const kHands[] = {
    "5O 6O 7O 1J 5C 5E 9B",
    "1O 2O 3O 4C 4E 4B 7C 12B",
    "3E 4E 2J 6E 6O 6C 1J 11B",
    "10C 11C 12C 1J 2J 7O 7E 7B",
};

TEST(EvaluationLists, ReadAfterTheHandIsSortedBySuit) {
    TestDeck deck(48, 2);
    for (const char* ids : kHands) {
        Player p = Evaluated(deck, ids);
        // Reorders handPlayerAux: the lists still hold the cards of the evaluated order.
        p.SortBySuit();
        ExpectShows(p, ReadAtOnce(deck, ids), ids);
    }
}

TEST(EvaluationLists, ANewEvaluationReplacesListsAlreadyRead) {
    TestDeck deck(48, 2);
    Player p;
    p.CloseLimitNumber = 5;
    p.SixCardsLimit = 1;
    for (const char* ids : kHands) {
        p.handPlayer = deck.Hand(ids);
        p.FindBestPlay();
        ExpectShows(p, ReadAtOnce(deck, ids), ids);
    }
    // And a hand with no group at all.
    p.handPlayer = deck.Hand("1O 3C 5E 7B 9O 11C 12E");
    p.FindBestPlay();
    EXPECT_TRUE(p.multiList.empty());
    EXPECT_TRUE(p.playCards.empty());
}

TEST(EvaluationLists, ACopyKeepsItsEvaluation) {
    TestDeck deck(48, 2);
    Player p = Evaluated(deck, kHands[0]);
    const Player copy = p;
    p.handPlayer = deck.Hand(kHands[3]);
    p.FindBestPlay();
    ExpectShows(copy, ReadAtOnce(deck, kHands[0]), "copy");
    ExpectShows(p, ReadAtOnce(deck, kHands[3]), "original");
}

// The steps one by one: FindPlays lists the plays of multiList as it stands and resets the best
// play; SetBestPlay then walks them to the choice FindBestPlay made while forming them.
TEST(EvaluationLists, FindPlaysThenSetBestPlayChooseAsFindBestPlay) {
    TestDeck deck(48, 2);
    for (const char* ids : kHands) {
        Player p = Evaluated(deck, ids);
        const Shown evaluated = ReadAtOnce(deck, ids);
        const PlayCards chosen = p.bestPlayCards;
        p.FindPlays();
        EXPECT_TRUE(p.bestPlayCards.melds.empty()) << ids;
        EXPECT_EQ(p.bestPlayCards.deadwood, p.handPoints) << ids;
        ExpectShows(p, evaluated, ids);
        p.SetBestPlay();
        EXPECT_EQ(p.bestPlayCards.melds, chosen.melds) << ids;
        EXPECT_EQ(p.bestPlayCards.deadwood, chosen.deadwood) << ids;
        EXPECT_EQ(p.bestPlayCards.numJokers, chosen.numJokers) << ids;
    }
}

TEST(EvaluationLists, ChangesToAGroupStayUntilTheNextEvaluation) {
    TestDeck deck(48, 2);
    Player p = Evaluated(deck, "1O 2O 3O 4C 4E 4B 7C 12B");
    ASSERT_EQ(BestMelds(p), "[1O 2O 3O] [4C 4E 4B]");
    ASSERT_TRUE(p.CardCanCombineWithClosePlay(deck.Get("4O")));
    EXPECT_EQ(BestMelds(p), "[1O 2O 3O 4O] [4C 4E 4B]");
    p.FindBestPlay();
    EXPECT_EQ(BestMelds(p), "[1O 2O 3O] [4C 4E 4B]");
}

}  // namespace
