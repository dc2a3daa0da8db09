/*
 * Checks how an evaluated hand may close a round and what happens to its melds afterwards. Hands
 * are written as card ids; Evaluated turns them into a Player and runs FindBestPlay, and the tests
 * then read the flags, deadwood, close card and melds that follow from the best play. The layoff
 * tests go one step further and offer cards to the closer's melds, which changes those melds in
 * place. Players hold pointers to the cards of the test's deck, so the deck has to outlive them.
 */
#include <gtest/gtest.h>

#include "hand/HandTestSupport.h"

namespace {

// One row of the table below, filled by position: the three flags must stay in the order run,
// minus ten, knock, or a row would silently test another close.
struct CloseCase {
    const char* name;
    int deckSize, typeJoker;
    const char* hand;
    int closeLimit, sixCards;
    bool runColor, menosDiez, knock;
    int deadwood;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// CloseCase. A failure then shows the hand instead of raw bytes.
void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name << ": " << c.hand;
}

class CloseDetection : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseDetection, SetsAtMostTheOneFlagThatTheBestPlayAllows) {
    const CloseCase& c = GetParam();
    TestDeck deck(c.deckSize, c.typeJoker);
    Player p = Evaluated(deck, c.hand, c.closeLimit, c.sixCards);
    EXPECT_EQ(p.IsRunColor, c.runColor) << BestMelds(p);
    EXPECT_EQ(p.IsMenosDiez, c.menosDiez) << BestMelds(p);
    EXPECT_EQ(p.IsKnock, c.knock) << BestMelds(p);
    EXPECT_EQ(p.GetDeadwood(), c.deadwood) << BestMelds(p);
    // CanClose must agree with the flags in both directions: true when one is set, false when none
    // is.
    EXPECT_EQ(p.CanClose(), c.runColor || c.menosDiez || c.knock);
    EXPECT_FALSE(p.IsColor);
}

// The first rows differ in one thing at a time. With 5B left the deadwood is 5, which knocks at
// limit 5 but not at limit 3; 6B leaves 6 and misses the limit. The run 1O to 5O leaves 1B and 2E,
// 3 points, yet with the six-card rule on, five melded cards are too few to knock. With eight
// cards the deadwood is what remains after the discard: 2C and 12B left over give 2. In the last
// row 11C counts ten, so the sum is 37, not 38.
INSTANTIATE_TEST_SUITE_P(
    Hands, CloseDetection,
    ::testing::Values(
        CloseCase{"knock at the limit", 48, 0, "1O 2O 3O 4C 4E 4B 5B", 5, 1, false, false, true, 5},
        CloseCase{"one above the limit", 48, 0, "1O 2O 3O 4C 4E 4B 6B", 5, 1, false, false, false,
                  6},
        CloseCase{"lower limit", 48, 0, "1O 2O 3O 4C 4E 4B 5B", 3, 1, false, false, false, 5},
        CloseCase{"no limit set", 48, 0, "1O 2O 3O 4C 4E 4B 1B", 0, 0, false, false, false, 1},
        CloseCase{"five melded with six-card rule", 48, 0, "1O 2O 3O 4O 5O 1B 2E", 5, 1, false,
                  false, false, 3},
        CloseCase{"five melded without six-card rule", 48, 0, "1O 2O 3O 4O 5O 1B 2E", 5, 0, false,
                  false, true, 3},
        CloseCase{"two melds cover all seven", 48, 0, "5O 5C 5E 5B 7O 8O 9O", 5, 1, false, true,
                  false, 0},
        CloseCase{"joker in a seven run", 48, 2, "3O 4O 6O 7O 8O 9O 1J", 5, 1, true, false, false,
                  0},
        CloseCase{"ace joker in a seven run", 48, 1, "3O 4O 6O 7O 8O 9O 1O", 5, 1, true, false,
                  false, 0},
        CloseCase{"seven run above the top rank", 48, 2, "8C 9C 10C 11C 12C 1J 2J", 5, 1, true,
                  false, false, 0},
        CloseCase{"40 cards: printed 7 and 10 are neighbours", 40, 0, "4E 5E 6E 7E 8E 9E 10E", 5, 1,
                  true, false, false, 0},
        CloseCase{"eight cards, run of seven and a discard", 48, 0, "5O 6O 7O 8O 9O 10O 11O 12O", 5,
                  1, true, false, false, 0},
        CloseCase{"eight cards, minus ten with a discard", 48, 0, "1O 2O 3O 4C 4E 4B 4O 9B", 5, 1,
                  false, true, false, 0},
        CloseCase{"eight cards, knock after the discard", 48, 0, "1O 2O 3O 4C 4E 4B 2C 12B", 5, 1,
                  false, false, true, 2},
        CloseCase{"nothing melded", 48, 0, "1O 3C 5E 7B 9O 11C 2E", 5, 0, false, false, false, 37}),
    [](const ::testing::TestParamInfo<CloseCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here and needs unique names, so
        // "knock at the limit" becomes "knock_at_the_limit". Two names that differ only in
        // punctuation would clash.
        std::string name;
        for (const char* c = info.param.name; *c; ++c) {
            // std::isalnum is undefined for negative values, which a plain char can hold; hence
            // the cast.
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        }
        return name;
    });

TEST(RunColor, NeedsOneSevenCardMeldOfOneSuit) {
    TestDeck deck(48, 0);
    Player p = Evaluated(deck, "1O 2O 3O 4O 5O 6O 7O");
    // RunColor is called directly because the groups are swapped below without a new evaluation,
    // so it has to judge multiList as it stands. melds[0] is an index into that list.
    EXPECT_TRUE(p.RunColor());
    // A hand-made seven-card group mixing suits is no Tolvena close.
    p.multiList[p.bestPlayCards.melds[0]] = CardGroup(deck.Hand("1O 2O 3O 4O 5O 6O 7C"));
    EXPECT_FALSE(p.RunColor());
    // Nor one whose values do not follow.
    p.multiList[p.bestPlayCards.melds[0]] = CardGroup(deck.Hand("1O 2O 3O 4O 5O 6O 8O"));
    EXPECT_FALSE(p.RunColor());
    p.bestPlayCards.numCards = 6;
    EXPECT_FALSE(p.RunColor());
}

TEST(CloseCard, HighestUnmeldedValueElseLastNaturalOfALongMeld) {
    struct Case {
        const char* hand;
        const char* card;  // "" for none
    };
    // Leftover cards come first: 7C and 12B give 12B. In 1O 2O 3O 5C 5E 5B 5O nothing is left
    // over, so the set of four gives up its last card, 5O, and still stands with three.
    const Case cases[] = {
        {"5O 6O 7O 8O 9O 10O 11O 12O", "12O"},
        {"1O 2O 3O 4C 4E 4B 4O 9B", "9B"},
        {"1O 2O 3O 4C 4E 4B 7C 12B", "12B"},
        // Highest Value decides, also between cards of equal points.
        {"1O 2O 3O 4C 4E 4B 10C 11B", "11B"},
        // Two runs of four: the best play keeps 1O 2O 3O and leaves 4O out.
        {"1O 2O 3O 4O 6C 7C 8C 9C", "4O"},
        // Seven cards all in melds of three and a meld of four.
        {"1O 2O 3O 5C 5E 5B 5O", "5O"},
        // Two sets of three and one card left.
        {"1O 1C 1E 2O 2C 2E", ""},
    };
    TestDeck deck(48, 0);
    for (const Case& c : cases) {
        Player p = Evaluated(deck, c.hand);
        const Card* card = p.GetCardCloseGame();
        // The result can be null, so the pointer is tested before its id is read.
        EXPECT_EQ(card ? card->CardID : std::string(), c.card) << c.hand << " " << BestMelds(p);
    }
}

TEST(DeadwoodCards, AreTheUnmeldedCardsInEvaluationOrder) {
    TestDeck deck(48, 0);
    Player p = Evaluated(deck, "9B 1O 2O 12C 3O 4C");
    // The order is by rising value, not as dealt: the hand was given with 9B and 12C ahead of 4C.
    EXPECT_EQ(Ids(p.GetListOfDeadwoodCards()), "4C 9B 12C");
    Player none = Evaluated(deck, "1O 2O 3O");
    EXPECT_TRUE(none.GetListOfDeadwoodCards().empty());
}

// offered and taken run in parallel and are read with the same index, so they need the same
// length.
struct LayoffCase {
    const char* closer;
    std::vector<std::string> offered;
    std::vector<bool> taken;
    const char* meldsAfter;
};

TEST(Layoff, FirstMeldThatTakesTheCardGetsItAtItsEnd) {
    const LayoffCase cases[] = {
        // The 4O goes to the run, the first meld that takes it, not to the set.
        {"1O 2O 3O 4C 4E 4B 9B", {"4O"}, {true}, "[1O 2O 3O 4O] [4C 4E 4B]"},
        // A run takes cards below and above, and grows for the next card.
        {"5O 6O 7O 1C 9E 11B 12B",
         {"4O", "8O", "9O", "3C"},
         {true, true, true, false},
         "[5O 6O 7O 4O 8O 9O]"},
        {"5O 6O 7O 1C 9E 11B 12B", {"10O"}, {false}, "[5O 6O 7O]"},
        // A set takes only its value.
        {"9O 9C 9E 1O 2C 3E 5B", {"9B", "10O"}, {true, false}, "[9O 9C 9E 9B]"},
        // A seven-card run grows to the whole suit.
        {"1O 2O 3O 4O 5O 6O 7O",
         {"8O", "9O", "10O", "11O", "12O"},
         {true, true, true, true, true},
         "[1O 2O 3O 4O 5O 6O 7O 8O 9O 10O 11O 12O]"},
    };
    TestDeck deck(48, 0);
    for (const LayoffCase& c : cases) {
        Player closer = Evaluated(deck, c.closer);
        // Taken before the layoffs, to show that laid-off cards change the melds but neither the
        // closer's deadwood nor the hand.
        const int deadwood = closer.GetDeadwood();
        const std::string hand = Ids(closer.handPlayer);
        for (std::size_t i = 0; i < c.offered.size(); ++i) {
            // The call answers and also adds the card, so the order of offers matters: 5O 6O 7O
            // takes 8O and then 9O, but refuses 10O when that comes first. Cards are appended, so
            // after 4O the group reads 5O 6O 7O 4O and its last card is no longer the top of the
            // run; 8O must still fit.
            EXPECT_EQ(closer.CardCanCombineWithClosePlay(deck.Get(c.offered[i])), c.taken[i])
                << c.closer << " offered " << c.offered[i];
        }
        EXPECT_EQ(BestMelds(closer), c.meldsAfter) << c.closer;
        // A copy must carry the grown melds, not those of the original evaluation.
        const Player copy = closer;
        EXPECT_EQ(BestMelds(copy), c.meldsAfter) << c.closer;
        EXPECT_EQ(closer.GetDeadwood(), deadwood);
        EXPECT_EQ(Ids(closer.handPlayer), hand);
    }
}

TEST(Layoff, MeldWithOneNaturalCardTakesNothing) {
    TestDeck deck(48, 2);
    Player closer = Evaluated(deck, "5O 1J 2J 1C 2E");
    // Stops here if the best play is another one, since the refusals below would then prove
    // nothing about a meld with two jokers.
    ASSERT_EQ(BestMelds(closer), "[5O 1J 2J]");
    // 6O and 4O are the neighbours of 5O in its suit, the likeliest cards to be taken as a run.
    EXPECT_FALSE(closer.CardCanCombineWithClosePlay(deck.Get("6O")));
    EXPECT_FALSE(closer.CardCanCombineWithClosePlay(deck.Get("4O")));
}

}  // namespace
