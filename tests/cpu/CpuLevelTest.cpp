#include "CpuTestSupport.h"

namespace {

struct DiscardCase {
    int deckSize;
    const char* hand;
    const char* pile;
    const char* expected;
    const char* why;
};

class CpuLevel : public CpuTest {
  protected:
    void ExpectDiscards(int level, const std::vector<DiscardCase>& cases) {
        for (const DiscardCase& c : cases) {
            UseDeck(c.deckSize, 0);
            ScriptedRandom random;
            CpuPlayer cpu(random);
            cpu.SetAIDifficulty(level);
            Deal(cpu, c.hand);
            EXPECT_EQ(Id(cpu.ThrowCard(Cards(c.pile), 0)), c.expected)
                << "level " << level << ": " << c.hand << " (" << c.why << ")";
        }
    }

    // Evaluates the hand and fills the grid as the Hard level's discard does.
    void Prepare(CpuPlayer& cpu, int level, const std::string& hand) {
        cpu.SetAIDifficulty(level);
        Deal(cpu, hand);
        cpu.FindAlmostCombinations();
        cpu.SetCardInfo({});
    }
};

TEST_F(CpuLevel, BasicAndNormalDiscards) {
    const std::vector<DiscardCase> cases = {
        {48, "12O 12C 3E 5B 7C 9E 1B 10O", "", "12O",
         "no group of three: the highest, first of equals"},
        {48, "1O 2O 3O 3C 3E 5B 5C 5E", "", "2O",
         "all in groups of three: highest outside the chosen melds"},
        {40, "8C 9E 10B 1O 3C 5E 7B 2B", "", "10B", "values decide, not points"},
    };
    ExpectDiscards(0, cases);
    ExpectDiscards(1, cases);
}

TEST_F(CpuLevel, HardTakes) {
    const struct {
        const char* hand;
        const char* top;
        bool take;
    } cases[] = {
        {"4C 5C 1O 3E 9B 11E 12O", "6C", true},   // next to a run pair
        {"4C 5C 1O 3E 9B 11E 12O", "6O", false},  // other suit
        {"7C 8C 9C 1O 3E 11B 12O", "6C", true},   // next to a run
        {"7C 8C 9C 1O 3E 11B 12O", "6O", false},
        {"4E 6E 1O 9C 12B 7O 10C", "5E", true},  // fills an almost-combination
        {"7O 7C 1E 3B 10C 12E 5B", "7B", true},  // the value of a pair
        {"7O 7C 1E 3B 10C 12E 5B", "2C", false},
    };
    for (const auto& c : cases) {
        CpuPlayer cpu(random_);
        cpu.SetAIDifficulty(2);
        Deal(cpu, c.hand);
        EXPECT_EQ(cpu.IsValidCard(C(c.top), Cards(c.top)), c.take) << c.hand << " + " << c.top;
    }
}

TEST_F(CpuLevel, HardDiscards) {
    ExpectDiscards(
        2, {
               {48, "1O 2O 3O 7O 7C 5E 6B 4C", "7E 7B", "6B",
                "a pair stays although its other suits were seen once"},
               {48, "1O 2O 3O 3C 3E 5B 5C 5E", "", "2O", "every card in a group: the fallback"},
               {48, "10O 11O 12O 12C 2E 4E 5B 7C", "", "7C", "the highest card of no group"},
           });
}

TEST_F(CpuLevel, HardPairsThatCannotGrowAreUseless) {
    CpuPlayer cpu(random_);
    Prepare(cpu, 2, "9O 9C 1E 3B 5C 7E 11B 12O");
    HandQueries::CellOf(cpu.cardInfo, C("9E")).probability = 0.0f;
    EXPECT_FALSE(HardAI::UnusefulCard(C("9O"), cpu.multiList, cpu.cardInfo));
    HandQueries::CellOf(cpu.cardInfo, C("9B")).probability = 0.0f;
    EXPECT_TRUE(HardAI::UnusefulCard(C("9O"), cpu.multiList, cpu.cardInfo));
    // Two useless cards of one value: the earlier in the sorted hand goes.
    Deal(cpu, "9O 9C 1E 3B 5C 7E 2B 4O");
    cpu.FindAlmostCombinations();
    EXPECT_EQ(Id(HardAI::GetUnusefulCard(cpu.cardInfo, cpu.multiList, cpu.handPlayerAux,
                                         cpu.almostCombineCardsList, {})),
              "9O");
}

// A card whose first almost-combination has lost its middle card is kept, except when that
// almost-combination stands at position 2 of the list.
TEST_F(CpuLevel, HardKeepsDeadAlmostCombinationsExceptAtPositionTwo) {
    const struct {
        const char* hand;
        const char* expected;
    } cases[] = {
        {"1O 3O 5C 7C 2E 6B 9E 11E", "11E"},  // 9E-11E is third in the list
        {"5C 7C 2E 6B 9E 11E 1B 4O", "7C"},   // 9E-11E is second
    };
    for (const auto& c : cases) {
        CpuPlayer cpu(random_);
        Prepare(cpu, 2, c.hand);
        HandQueries::CellOf(cpu.cardInfo, C("10E")).probability = 0.0f;
        EXPECT_EQ(Id(HardAI::GetUnusefulCard(cpu.cardInfo, cpu.multiList, cpu.handPlayerAux,
                                             cpu.almostCombineCardsList, {})),
                  c.expected)
            << c.hand;
    }
}

TEST_F(CpuLevel, HardNeverThrowsACardPairedWithAJoker) {
    UseDeck(48, 2);
    CpuPlayer cpu(random_);
    Prepare(cpu, 2, "5O 1J 3E 7C 9B 11E 12C 2B");
    // [5O 1J] could grow only by 6O; with 6O gone the pair would be dead but for the joker.
    HandQueries::CellOf(cpu.cardInfo, C("6O")).probability = 0.0f;
    EXPECT_FALSE(HardAI::UnusefulCard(C("5O"), cpu.multiList, cpu.cardInfo));
}

TEST_F(CpuLevel, VeryHardDiscards) {
    ExpectDiscards(
        3, {
               {48, "10O 11O 12O 10C 11E 12B 2E 5C", "", "10C",
                "five ten-point cards: the lowest unmelded one"},
               {48, "10O 11O 12O 10C 11C 12C 2B 5E", "", "5E",
                "ten-point cards all melded: the usual choice"},
               {48, "1O 2O 3O 9C 9E 4B 7E 5C", "", "7E", "a pair with an unmelded partner is kept"},
               {48, "10O 11O 12O 12C 2E 4E 5B 7C", "", "12C",
                "a pair with a melded partner is useless"},
           });
}

TEST_F(CpuLevel, VeryHardNeverCallsAJokerUseless) {
    UseDeck(48, 1);  // 1O is the joker; its grid cell is 1J
    CpuPlayer cpu(random_);
    Prepare(cpu, 3, "1O 4C 6E 8B 10O 12E 2C 9E");
    ASSERT_EQ(HandQueries::CellOf(cpu.cardInfo, C("1O")).cardID, "1J");
    EXPECT_EQ(HandQueries::CellOf(cpu.cardInfo, C("1O")).combType, 0);
    EXPECT_FALSE(
        VeryHardAI::UnusefulCard(C("1O"), cpu.multiList, cpu.cardInfo, cpu.bestPlayCards, {}));
    EXPECT_TRUE(
        VeryHardAI::UnusefulCard(C("8B"), cpu.multiList, cpu.cardInfo, cpu.bestPlayCards, {}));
}

TEST_F(CpuLevel, ExtremeDiscards) {
    ExpectDiscards(
        4, {
               {48, "1O 2O 3O 9C 9E 4B 7E 5C", "", "5C",
                "a loose card scores 0, a completable pair 4"},
               {48, "10O 11O 12O 4C 7E 9E 2B 6B", "", "6B", "an almost-combination scores 1"},
               {48, "10O 11O 12O 11C 12C 2E 4B 6E", "", "12C",
                "five ten-point cards: only 11 and 12 compete"},
           });
}

TEST_F(CpuLevel, ExtremeScoresAJokerOfNoGroupZero) {
    UseDeck(48, 1);
    CpuPlayer cpu(random_);
    Prepare(cpu, 4, "1O 4C 6E 8B 10O 12E 2C 9E");
    EXPECT_EQ(ExtremeAI::GetScoreCard(C("1O"), cpu.multiList, cpu.cardInfo, cpu.bestPlayCards, {},
                                      {}, {}),
              0);
}

TEST_F(CpuLevel, ExtremeScoreTable) {
    // Loose 4B; 7E only in the almost-combination 7E-9E; the pair 9C-9E can take 9O or 9B.
    CpuPlayer cpu(random_);
    Prepare(cpu, 4, "1O 2O 3O 9C 9E 4B 7E 5C");
    const struct {
        const char* id;
        int score;
    } cases[] = {{"4B", 0}, {"7E", 1}, {"9C", 4}, {"9E", 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(ExtremeAI::GetScoreCard(C(c.id), cpu.multiList, cpu.cardInfo, cpu.bestPlayCards,
                                          {}, {}, {}),
                  c.score)
            << c.id;
    }
    // With 9O seen twice only 9B can complete the pair of nines.
    cpu.cardsTakenByPlayer = Cards("9O");
    cpu.SetCardInfo(Cards("9O"));
    EXPECT_EQ(ExtremeAI::GetScoreCard(C("9C"), cpu.multiList, cpu.cardInfo, cpu.bestPlayCards, {},
                                      {}, {}),
              2);
    // With 9B gone too the pair can no longer grow.
    cpu.cardsTakenByPlayer = Cards("9O 9B");
    cpu.SetCardInfo(Cards("9O 9B"));
    EXPECT_EQ(ExtremeAI::GetScoreCard(C("9C"), cpu.multiList, cpu.cardInfo, cpu.bestPlayCards, {},
                                      {}, {}),
              0);
}

}  // namespace
