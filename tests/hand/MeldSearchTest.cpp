/*
 * Checks the meld search of Player on hands small enough to work out on paper. The search tests
 * take an evaluated hand from a TestDeck and read what the evaluation leaves behind: the sorted
 * handPlayerAux, the candidate groups in multiList, the plays in playCards and the chosen
 * bestPlayCards. The melds of a play are indices into multiList, so the order in which groups are
 * generated is part of the tested result. Further tests cover the tie rules, the card helpers,
 * Reset and the storage of CardGroup. The card lists hold plain pointers, so a deck has to outlive
 * the players and groups that use its cards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "hand/HandTestSupport.h"
#include "platform/Log.h"

namespace {

// Compares the bracketed text of each group, so the order of the cards counts: [5O 1J] is not
// found by asking for "[1J 5O]".
bool HasGroup(const Player& p, const std::string& group) {
    for (const CardGroup& g : p.multiList) {
        if ("[" + Ids(g) + "]" == group) {
            return true;
        }
    }
    return false;
}

// Exists beside HasGroup because the search may list one group twice, and the tests fix how often
// it does.
int CountGroup(const Player& p, const std::string& group) {
    int count = 0;
    for (const CardGroup& g : p.multiList) {
        count += "[" + Ids(g) + "]" == group ? 1 : 0;
    }
    return count;
}

TEST(MeldSearch, ListsGroupsInGenerationOrderAndPrefersTheSetAndShortRun) {
    TestDeck deck(40, 0);
    Player p = Evaluated(deck, "5O 6O 7O 8O 5C 5E 9B");
    // Sorted by Value; equal Values keep the order of the hand, which gives 5O 5C 5E and thereby
    // the card order inside the sets below.
    EXPECT_EQ(Ids(p.handPlayerAux), "5O 5C 5E 6O 7O 8O 9B");
    // The first card in sorted order leads: for 5O come its sets, then its runs, and only then the
    // groups that start with 5C, 6O and 7O.
    EXPECT_EQ(Groups(p.multiList),
              "[5O 5C] [5O 5C 5E] [5O 5E] [5O 6O] [5O 6O 7O] [5O 6O 7O 8O] [5C 5E] [6O 7O] "
              "[6O 7O 8O] [7O 8O]");
    // Taking the whole run 5O to 8O would leave 5C, 5E and 9B, 20 points. Giving 5O to the set
    // leaves only 9B, 10 points.
    EXPECT_EQ(BestMelds(p), "[5O 5C 5E] [6O 7O 8O]");
    EXPECT_EQ(p.bestPlayCards.deadwood, 10);
    EXPECT_EQ(p.bestPlayCards.numCards, 6);
    EXPECT_EQ(p.bestPlayCards.unusedCards, 1);
    EXPECT_EQ(p.handPoints, 5 + 6 + 7 + 10 + 5 + 5 + 10);
}

TEST(MeldSearch, SetOfFourBeatsRunWhenTheNeededThreeSetIsNoCandidate) {
    TestDeck deck(48, 0);
    Player p = Evaluated(deck, "4E 5O 5C 5E 5B 6E 12O");
    // Of four equal values A B C D only A B C, A C D and B C D are three-card candidates.
    EXPECT_TRUE(HasGroup(p, "[5O 5C 5E]"));
    // A set grows from a starting pair by appending each later card. The pair 5O 5C gives 5O 5C 5E
    // and then all four; it does not skip 5E, so 5O 5C 5B is missing.
    EXPECT_TRUE(HasGroup(p, "[5O 5E 5B]"));
    EXPECT_TRUE(HasGroup(p, "[5C 5E 5B]"));
    EXPECT_FALSE(HasGroup(p, "[5O 5C 5B]"));
    // The hand is worth 40. The four fives meld 20 points and leave 20, while the run 4E 5E 6E
    // melds 15 and leaves 25. Pairing that run with a set would need 5O 5C 5B, which is not
    // listed.
    EXPECT_EQ(BestMelds(p), "[5O 5C 5E 5B]");
    EXPECT_EQ(p.bestPlayCards.deadwood, 20);
}

TEST(MeldSearch, SetsWithJokersInTheirExactOrderAndDuplicates) {
    {
        TestDeck deck(48, 1);  // 1O is the joker
        Player p = Evaluated(deck, "5C 5E 1O");
        // With one joker the three-card group appears twice: once as pair plus this joker, once as
        // pair plus the jokers gathered so far. The pairs with 1O at the end come from the joker
        // runs.
        EXPECT_EQ(Groups(p.multiList), "[5C 5E] [5C 5E 1O] [5C 5E 1O] [5C 1O] [5E 1O]");
    }
    {
        TestDeck deck(48, 2);
        Player p = Evaluated(deck, "5C 5E 1J 2J");
        // 54 is the length of the expected text, so the comparison stops before the joker runs
        // that follow.
        EXPECT_EQ(Groups(p.multiList).substr(0, 54),
                  "[5C 5E] [5C 5E 1J] [5C 5E 1J] [5C 5E 2J] [5C 5E 1J 2J]");
    }
    {
        TestDeck deck(48, 2);
        Player p = Evaluated(deck, "5C 5E 5B 1J 2J");
        // From three natural cards on, jokers are only added one after another to the same group:
        // first 1J, then 1J and 2J. A group with 2J alone is therefore not produced.
        EXPECT_EQ(CountGroup(p, "[5C 5E 5B 1J]"), 1);
        EXPECT_EQ(CountGroup(p, "[5C 5E 5B 1J 2J]"), 1);
        EXPECT_EQ(CountGroup(p, "[5C 5E 5B 2J]"), 0);
    }
}

TEST(MeldSearch, JokerRunsFillTheFirstGapThenExtendUpwards) {
    struct Case {
        int deckSize, typeJoker;
        const char* hand;
        const char* group;
        bool present;
    };
    // Trace for 3O 5O 1J 2J: from 3O no 4O is found, so 1J fills the gap, 5O follows and 2J
    // extends the top, giving [3O 1J 5O 2J]. A second round without 1J gives [3O 2J 5O] and [5O
    // 2J].
    const Case cases[] = {
        {48, 1, "1O 11O 12O", "[11O 12O 1O]", true},  // above the highest rank
        {48, 2, "5O 1J 2J", "[5O 1J]", true},
        {48, 2, "5O 1J 2J", "[5O 1J 2J]", true},
        {48, 2, "5O 1J 2J", "[5O 2J]", true},
        {48, 2, "3O 5O 1J 2J", "[3O 1J 5O]", true},
        {48, 2, "3O 5O 1J 2J", "[3O 1J 5O 2J]", true},
        {48, 2, "3O 5O 1J 2J", "[3O 2J 5O]", true},
        {48, 2, "3O 5O 1J 2J", "[5O 1J 2J]", true},
        {48, 2, "3O 5O 1J 2J", "[1J 3O]", false},  // never below the lowest natural card
        {40, 1, "7O 1O 9O", "[7O 1O 9O]", true},   // 40 cards: Value 8 is the printed 10
    };
    for (const Case& c : cases) {
        TestDeck deck(c.deckSize, c.typeJoker);
        Player p = Evaluated(deck, c.hand);
        EXPECT_EQ(HasGroup(p, c.group), c.present) << c.hand << " " << c.group << "\n"
                                                   << Groups(p.multiList);
    }
}

// Values far outside the ranks (above the value tables, or negative) are searched for card by
// card; the groups and plays come out as for the same hand at the usual values.
TEST(MeldSearch, GroupsDoNotDependOnTheRangeOfTheValues) {
    struct Spec {
        const char* id;
        int value;
        const char* suit;
    };
    const Spec hand[] = {{"3O", 3, "O"}, {"3C", 3, "C"}, {"4O", 4, "O"}, {"5O", 5, "O"},
                         {"5C", 5, "C"}, {"6E", 6, "E"}, {"1J", 1, "J"}, {"2J", 2, "J"}};
    // Owns the cards of all evaluations; the players hold bare pointers. When the vector grows,
    // the unique_ptrs move but the cards stay where they are.
    std::vector<std::unique_ptr<Card>> cards;
    auto evaluate = [&](int offset) {
        Player p;
        for (const Spec& s : hand) {
            // Jokers are shifted along with the other cards, so the sorted order is the same for
            // each offset and the group indices in the plays can be compared as text.
            cards.push_back(std::make_unique<Card>(s.id, s.value + offset, s.suit, 48, ""));
            p.handPlayer.push_back(cards.back().get());
        }
        p.FindBestPlay();
        std::string plays;
        for (const PlayCards& play : p.playCards) {
            plays += "(";
            for (int index : play.melds) {
                plays += std::to_string(index) + " ";
            }
            plays += ")";
        }
        return Groups(p.multiList) + " / " + plays;
    };
    const std::string usual = evaluate(0);
    // Makes sure the reference text holds a joker run, since two results that are both empty would
    // also compare equal.
    ASSERT_NE(usual.find("[3O 4O 5O 1J]"), std::string::npos) << usual;
    for (int offset : {100, -100}) {
        EXPECT_EQ(evaluate(offset), usual) << "values shifted by " << offset;
    }
}

TEST(MeldSearch, TwoJokersAndOneNaturalCardMakeAMeld) {
    TestDeck deck(48, 2);
    Player p = Evaluated(deck, "5O 1J 2J 2C 3E");
    // Both jokers could as well join 2C or 3E, but that would leave 8 or 7 points. Joining the 5
    // leaves the least, 2 + 3.
    EXPECT_EQ(BestMelds(p), "[5O 1J 2J]");
    EXPECT_EQ(p.bestPlayCards.numJokers, 2);
    EXPECT_EQ(p.bestPlayCards.deadwood, 2 + 3);
}

TEST(MeldSearch, EightCardHandDoesNotCountTheCardToDiscard) {
    TestDeck deck(48, 0);
    Player p = Evaluated(deck, "1O 2O 3O 4C 4E 4B 7C 12B");
    EXPECT_EQ(BestMelds(p), "[1O 2O 3O] [4C 4E 4B]");
    // 7C and 12B stay unmelded. The dearer one, 12B, is taken as the discard, so only the 7 counts
    // and one card is unused.
    EXPECT_EQ(p.bestPlayCards.deadwood, 7);
    EXPECT_EQ(p.bestPlayCards.unusedCards, 1);
}

TEST(MeldSearch, EightMeldedCardsNeverMakeTheBestPlay) {
    TestDeck deck(48, 0);
    // Two runs of four use all eight cards; keeping a three-card prefix leaves the discard out.
    Player p = Evaluated(deck, "1O 2O 3O 4O 6C 7C 8C 9C");
    // A play that melds all eight cards has nothing left to discard. It carries the full
    // handPoints as deadwood, so it cannot beat the start play.
    for (const PlayCards& play : p.playCards) {
        if (play.numCards == 8) {
            EXPECT_EQ(play.deadwood, p.handPoints);
        }
    }
    // For example, 1O to 4O with 6C 7C 8C melds seven cards and leaves 9C as the discard, hence no
    // deadwood.
    EXPECT_EQ(p.bestPlayCards.deadwood, 0);
    EXPECT_EQ(p.bestPlayCards.numCards, 7);
}

TEST(MeldSearch, EveryDisjointPairIsScoredTwiceThenTheSingleMeld) {
    TestDeck deck(48, 0);
    // Only groups 1 and 4 have three cards. Starting from 1 gives {1, 4} and then {1} alone;
    // starting from 4 gives {4, 1} and then {4}.
    Player p = Evaluated(deck, "1O 2O 3O 4C 4E 4B 9B");
    // Groups: 0 [1O 2O] 1 [1O 2O 3O] 2 [2O 3O] 3 [4C 4E] 4 [4C 4E 4B] 5 [4C 4B] 6 [4E 4B].
    ASSERT_EQ(p.playCards.size(), 4u);
    EXPECT_EQ(std::vector<int>(p.playCards[0].melds.begin(), p.playCards[0].melds.end()),
              (std::vector<int>{1, 4}));
    EXPECT_EQ(std::vector<int>(p.playCards[1].melds.begin(), p.playCards[1].melds.end()),
              (std::vector<int>{1}));
    EXPECT_EQ(std::vector<int>(p.playCards[2].melds.begin(), p.playCards[2].melds.end()),
              (std::vector<int>{4, 1}));
    EXPECT_EQ(std::vector<int>(p.playCards[3].melds.begin(), p.playCards[3].melds.end()),
              (std::vector<int>{4}));
    // A hand of seven has no discard to leave out, so all three fours and the 9 count.
    EXPECT_EQ(p.playCards[1].deadwood, 4 * 3 + 9);
    // The first of the two equal plays stays the best one.
    EXPECT_EQ(p.bestPlayCards.melds, p.playCards[0].melds);
}

TEST(MeldSearch, EmptyHandHasNoGroupsNoPlaysAndNoDeadwood) {
    TestDeck deck(48, 2);
    Player p = Evaluated(deck, "");
    EXPECT_TRUE(p.multiList.empty());
    EXPECT_TRUE(p.playCards.empty());
    EXPECT_EQ(p.GetDeadwood(), 0);
    EXPECT_EQ(p.handPoints, 0);
}

TEST(MeldSearch, ReevaluationReplacesTheResults) {
    TestDeck deck(48, 2);
    Player p = Evaluated(deck, "5O 6O 7O 1J 9C 9E 9B");
    // The first hand had melds and a joker, the second has neither. Groups, plays or a best play
    // surviving from the first evaluation would show up below.
    p.handPlayer = deck.Hand("2C 4E 6B");
    p.FindBestPlay();
    EXPECT_TRUE(p.multiList.empty());
    EXPECT_TRUE(p.playCards.empty());
    EXPECT_EQ(p.GetDeadwood(), 12);
    EXPECT_TRUE(p.bestPlayCards.melds.empty());
}

TEST(MeldSearch, OversizedHandGetsNoGroups) {
    TestDeck deck(48, 0);
    Player p;
    for (int i = 0; i < Player::MAX_EVALUATED_CARDS + 1; ++i) {
        p.handPlayer.push_back(deck.All()[static_cast<std::size_t>(i)].get());
    }
    // The log level is shared by the whole process, so it is changed just for this call and then
    // put back for the tests that follow.
    const LogLevel before = Log::Level();
    Log::SetLevel(LogLevel::Error);
    p.FindBestPlay();
    Log::SetLevel(before);
    // Even when the search is skipped, the hand is copied to handPlayerAux and its points are
    // summed, so the full hand counts as deadwood.
    EXPECT_EQ(p.handPlayerAux.size(), p.handPlayer.size());
    EXPECT_TRUE(p.multiList.empty());
    EXPECT_EQ(p.GetDeadwood(), p.handPoints);
    EXPECT_FALSE(p.CanClose());
}

TEST(MeldSearch, BestPlayIsLoggedAtDebugLevel) {
    TestDeck deck(40, 0);
    std::vector<std::string> lines;
    // The sink refers to the local vector and copies each line out of the view it is handed.
    Log::SetSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
    const LogLevel before = Log::Level();
    Log::SetLevel(LogLevel::Debug);
    Player p = Evaluated(deck, "5O 6O 7O 8O 5C 5E 9B");
    // Level and sink are restored before the first ASSERT, which may leave the test early; a sink
    // left in place would then write to a destroyed vector.
    Log::SetLevel(before);
    Log::SetSink({});
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "La mejor jugada es: 5O |5C |5E |6O |7O |8O | y el deadwood es: 10");
}

// SetBestPlay on hand-made plays: lowest deadwood, then fewer jokers or fewer melds.
TEST(BestPlay, TieRules) {
    struct Play {
        int deadwood, jokers, melds;
    };
    struct Case {
        const char* name;
        std::vector<Play> plays;
        int best;  // index into plays, -1 for the start play
    };
    const int start = 30;  // handPoints
    // The tie rule depends on the order of the plays. In the last case {5,0,2} replaces {5,1,1} by
    // having fewer jokers, and then an equal {5,1,1} wins back by having fewer melds, so index 2
    // is the result.
    const Case cases[] = {
        {"lower deadwood wins", {{12, 0, 2}, {8, 1, 2}}, 1},
        {"none below the start play", {{30, 0, 1}, {30, 0, 2}}, -1},
        {"fewer jokers on equal deadwood, either order", {{5, 1, 2}, {5, 0, 2}}, 1},
        {"fewer jokers first stays", {{5, 0, 2}, {5, 1, 2}}, 0},
        {"later play with fewer melds replaces despite jokers", {{5, 0, 2}, {5, 2, 1}}, 1},
        {"equal in all: the first stays", {{5, 1, 1}, {5, 1, 1}}, 0},
        {"chain of replacements", {{5, 1, 1}, {5, 0, 2}, {5, 1, 1}}, 2},
    };
    for (const Case& c : cases) {
        Player p;
        p.handPoints = start;
        p.bestPlayCards.Reset(start);
        for (const Play& play : c.plays) {
            PlayCards pc(start);
            for (int m = 0; m < play.melds; ++m) {
                // Gives each play its own numbers, 0 and 1 for the first, 10 and 11 for the
                // second, so that plays with equal figures can still be told apart. They are mere
                // labels, as multiList is empty here.
                pc.melds.push_back(static_cast<int>(p.playCards.size()) * 10 + m);
            }
            pc.deadwood = play.deadwood;
            pc.numJokers = play.jokers;
            p.playCards.push_back(pc);
        }
        p.SetBestPlay();
        if (c.best < 0) {
            EXPECT_TRUE(p.bestPlayCards.melds.empty()) << c.name;
            EXPECT_EQ(p.bestPlayCards.deadwood, start) << c.name;
        } else {
            EXPECT_EQ(p.bestPlayCards.melds, p.playCards[static_cast<std::size_t>(c.best)].melds)
                << c.name;
        }
    }
}

TEST(BestPlay, JokerFreePlayWinsOverAnEqualOneWithAJoker) {
    TestDeck deck(48, 2);
    // [5O 5C 1J] (35 points melded) and the run 5B..9B (35) leave the same deadwood.
    Player p = Evaluated(deck, "5O 5C 1J 5B 6B 7B 8B 9B");
    // Deadwood 0 can be reached with the joker, by [5O 5C 1J] and 5B to 8B with 9B left over, and
    // without it, by [5O 5C 5B] and 6B to 9B with 1J left over.
    EXPECT_EQ(p.bestPlayCards.numJokers, 0) << BestMelds(p);
}

TEST(Player, HelpersOnCards) {
    TestDeck deck(40, 2);
    const Card* c7B = deck.Get("7B");
    EXPECT_EQ(Player::ReturnCardValue(c7B, "B"), 30);
    EXPECT_EQ(Player::ReturnCardValue(c7B, "O"), 22);
    EXPECT_TRUE(Player::SetCards(deck.Get("5O"), deck.Get("5C")));
    EXPECT_FALSE(Player::SetCards(deck.Get("5O"), deck.Get("6O")));
    EXPECT_TRUE(Player::RunCards(deck.Get("7O"), deck.Get("8O")));
    EXPECT_TRUE(Player::RunCards(deck.Get("8O"), deck.Get("7O")));
    EXPECT_FALSE(Player::RunCards(deck.Get("7O"), deck.Get("8C")));
    EXPECT_FALSE(Player::RunCards(deck.Get("1J"), deck.Get("2O")));
    EXPECT_TRUE(Player::CompleteDifferentLists(deck.Hand("1O 2O"), deck.Hand("3O 1C")));
    EXPECT_FALSE(Player::CompleteDifferentLists(deck.Hand("1O 2O"), deck.Hand("3O 2O")));

    Player p = Evaluated(deck, "3O 2J 5O 1J 6C");
    EXPECT_EQ(p.FindJokersInHand(), (std::vector<int>{0, 1}));  // 1J, 2J sort to the front
    // The list gives the run so far, and the next card is looked up in the hand of p. After 3O a
    // 4O is needed, which p lacks; with 1J standing for the 4 the next one is 5O. The 5C in the
    // last list is not in the hand itself.
    EXPECT_EQ(p.FindNextRunCard(deck.Hand("3O"), "O"), nullptr);
    EXPECT_EQ(p.FindNextRunCard(deck.Hand("3O 1J"), "O"), deck.Get("5O"));
    EXPECT_EQ(p.FindNextRunCard(deck.Hand("1J 5C"), "C"), deck.Get("6C"));
}

TEST(Player, ResetKeepsTheMatchTotal) {
    TestDeck deck(48, 0);
    Player p = Evaluated(deck, "1O 2O 3O 4C");
    p.totalPoints = 42;
    p.roundPoints = 7;
    p.turns = 3;
    p.Reset();
    EXPECT_TRUE(p.handPlayer.empty());
    EXPECT_TRUE(p.handPlayerAux.empty());
    EXPECT_TRUE(p.multiList.empty());
    EXPECT_TRUE(p.playCards.empty());
    EXPECT_EQ(p.handPoints, 0);
    EXPECT_EQ(p.roundPoints, 0);
    EXPECT_EQ(p.turns, 0);
    EXPECT_EQ(p.totalPoints, 42);
    EXPECT_EQ(p.bestPlayCards.deadwood, 0);
}

// Copies keep every card whatever the length, also over a longer or shorter group.
TEST(CardGroup, CopiesHoldEveryCard) {
    TestDeck deck(48, 2);
    CardList cards;
    for (const auto& card : deck.All()) {
        cards.push_back(card.get());
    }
    // Fills every slot, so a shorter group assigned over it would reveal old cards if its size
    // were not taken over.
    const CardList longest(cards.begin(), cards.begin() + CardGroup::CAPACITY);
    // A buffer whose every slot holds a card: a prefix of it must stop at its size.
    std::array<Card*, CardGroup::CAPACITY> buffer{};
    // Starts at card 20, so each slot differs from the one in longest. The deck must hold at least
    // 20 + CAPACITY cards.
    std::copy_n(cards.begin() + 20, CardGroup::CAPACITY, buffer.begin());
    for (std::size_t size : {0u, 2u, 4u, 5u, 8u, 9u, 16u}) {
        const CardList wanted(cards.begin() + 20, cards.begin() + 20 + size);
        const CardGroup group(wanted);
        const CardGroup copied(group);
        CardGroup overLong{CardGroup(longest)};
        overLong = group;
        CardGroup overShort{cards[0]};
        overShort = group;
        const CardGroup prefix(buffer, size);
        for (const CardGroup* g : std::initializer_list<const CardGroup*>{
                 &group, &copied, &overLong, &overShort, &prefix}) {
            EXPECT_EQ(Ids(*g), Ids(wanted)) << size;
        }
    }
}

TEST(CardGroup, FullGroupRefusesAnotherCard) {
    TestDeck deck(48, 2);
    CardList cards;
    for (const auto& card : deck.All()) {
        cards.push_back(card.get());
    }
    CardGroup group(CardList(cards.begin(), cards.begin() + CardGroup::CAPACITY));
    ASSERT_TRUE(group.full());
    EXPECT_FALSE(group.push_back(cards[CardGroup::CAPACITY]));
    // A refused push_back reports false and leaves the group as it was.
    EXPECT_EQ(Ids(group), Ids(CardList(cards.begin(), cards.begin() + CardGroup::CAPACITY)));
    group.clear();
    EXPECT_TRUE(group.push_back(cards[0]));
    EXPECT_EQ(Ids(group), cards[0]->CardID);
}

}  // namespace
