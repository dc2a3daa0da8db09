#include <algorithm>

#include "CpuTestSupport.h"

namespace {

class CpuKnowledge : public CpuTest {
  protected:
    CardInfo& Cell(CpuPlayer& cpu, const std::string& id) {
        return HandQueries::CellOf(cpu.cardInfo, C(id));
    }
};

constexpr float kUnseen = 1.0f / 52.0f;
constexpr float kSeenOnce = 1.0f / 104.0f;

// 7E was just taken from the pile and still lies on it; 4B was discarded and later taken by the
// opponent; 6C was taken by the opponent. Only Very hard and Extreme read the taken cards.
TEST_F(CpuKnowledge, SetCardInfoProbabilitiesByLevel) {
    const struct {
        int level;
        float p4B, p6C;
    } cases[] = {
        {2, kSeenOnce, kUnseen},
        {3, 0.0f, kSeenOnce},
        {4, 0.0f, kSeenOnce},
    };
    for (const auto& c : cases) {
        CpuPlayer cpu(random_);
        cpu.SetAIDifficulty(c.level);
        Deal(cpu, "5O 7E 1C 3C 9B 11B 12O 2E");
        cpu.cardsTakenByPlayer = Cards("4B 6C");
        cpu.FindAlmostCombinations();
        cpu.SetCardInfo(Cards("4B 7E"));
        EXPECT_FLOAT_EQ(Cell(cpu, "4B").probability, c.p4B) << "level " << c.level;
        EXPECT_FLOAT_EQ(Cell(cpu, "6C").probability, c.p6C) << "level " << c.level;
        EXPECT_FLOAT_EQ(Cell(cpu, "7E").probability, kSeenOnce + 0.5f);
        EXPECT_FLOAT_EQ(Cell(cpu, "5O").probability, kUnseen + 0.5f);
        EXPECT_FLOAT_EQ(Cell(cpu, "9C").probability, kUnseen);
        EXPECT_FLOAT_EQ(cpu.cardInfo[4][12].probability, kUnseen) << "cells of no card stay";

        // Every update starts from scratch: an empty pile restores the seen cards.
        cpu.cardsTakenByPlayer.clear();
        cpu.SetCardInfo({});
        EXPECT_FLOAT_EQ(Cell(cpu, "4B").probability, kUnseen);
    }
}

// multiList of 2B 4O 5O 5C 6O 9E 11E 12C: 0 [4O 5O], 1 [4O 5O 6O], 2 [5O 5C], 3 [5O 6O].
TEST_F(CpuKnowledge, SetMeldCardInfoRecordsGroupsAndLargestSize) {
    CpuPlayer cpu(random_);
    cpu.SetAIDifficulty(2);
    Deal(cpu, "4O 5O 6O 5C 9E 11E 2B 12C");
    ASSERT_EQ(cpu.multiList.size(), 4u);
    cpu.FindAlmostCombinations();
    cpu.SetCardInfo({});
    const struct {
        const char* id;
        std::vector<int> melds;
        int combType;
    } cases[] = {
        {"5O", {0, 1, 2, 3}, 3}, {"5C", {2}, 2}, {"4O", {0, 1}, 3},
        {"9E", {}, 1},  // almost-combination 9E-11E whose 10E can still come
        {"11E", {}, 1},          {"2B", {}, 0},  {"12C", {}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cell(cpu, c.id).melds, c.melds) << c.id;
        EXPECT_EQ(Cell(cpu, c.id).combType, c.combType) << c.id;
    }

    // With 10E seen twice the almost-combination is no longer possible.
    cpu.SetAIDifficulty(3);
    cpu.cardsTakenByPlayer = Cards("10E");
    cpu.SetCardInfo(Cards("10E"));
    EXPECT_EQ(Cell(cpu, "9E").combType, 0);
    EXPECT_EQ(Cell(cpu, "11E").combType, 0);

    // A card that left the hand keeps its combType but loses its groups.
    Deal(cpu, "4O 6O 5C 9E 11E 2B 12C 1B");
    cpu.FindAlmostCombinations();
    cpu.SetCardInfo({});
    EXPECT_EQ(Cell(cpu, "5O").combType, 3);
    EXPECT_TRUE(Cell(cpu, "5O").melds.empty());
}

TEST_F(CpuKnowledge, AlmostCombinationValues) {
    const struct {
        const char* hand;
        int value;  // of the pair 4E-6E; -1 when it is not an almost-combination
    } cases[] = {
        {"4E 6E 1O 9C 12C 7O 10B", 0},  // both loose
        {"4E 6E 6B 1O 9C 12C 10O", 1},  // one loose, the other in a pair
        {"4E 6E 6B 6C 1O 9C 12O", 2},   // one loose, the other in a set of three
        {"4E 4B 6E 6B 1O 9C 12O", 3},   // both in pairs
        {"4E 4B 6E 6B 6C 1O 9C", 4},    // a pair and a set of three
        {"4E 4B 4C 6E 6B 6C 1O", 0},    // both in sets of three
        {"4E 5E 6E 1O 9C 12B 3C", -1},  // one run holds both
    };
    for (const auto& c : cases) {
        CpuPlayer cpu(random_);
        Deal(cpu, c.hand);
        cpu.FindAlmostCombinations();
        const auto it = std::find_if(
            cpu.almostCombineCardsList.begin(), cpu.almostCombineCardsList.end(),
            [&](const AlmostCombine& a) { return a.cardA == C("4E") && a.cardB == C("6E"); });
        if (c.value < 0) {
            EXPECT_TRUE(it == cpu.almostCombineCardsList.end()) << c.hand;
        } else {
            ASSERT_TRUE(it != cpu.almostCombineCardsList.end()) << c.hand;
            EXPECT_EQ(it->value, c.value) << c.hand;
        }
    }
}

TEST_F(CpuKnowledge, AlmostCombinationListOrderAndEmptyHand) {
    CpuPlayer cpu(random_);
    Deal(cpu, "6B 4E 4B 6E 1O 9C 12O");
    cpu.FindAlmostCombinations();
    ASSERT_EQ(cpu.almostCombineCardsList.size(), 2u);
    EXPECT_EQ(cpu.almostCombineCardsList[0].cardA, C("4E"));
    EXPECT_EQ(cpu.almostCombineCardsList[0].cardB, C("6E"));
    EXPECT_EQ(cpu.almostCombineCardsList[1].cardA, C("4B"));
    EXPECT_EQ(cpu.almostCombineCardsList[1].cardB, C("6B"));

    Deal(cpu, "1O 3C 5E 7B 9O 11C 12E");
    cpu.FindAlmostCombinations();
    EXPECT_TRUE(cpu.almostCombineCardsList.empty());
    cpu.SetAIDifficulty(2);
    cpu.SetCardInfo({});
    for (Card* card : cpu.handPlayerAux) {
        EXPECT_EQ(HandQueries::CellOf(cpu.cardInfo, card).combType, 0) << card->CardID;
    }
}

// An almost-combination that would take a 3 out of a chosen set of three is not possible.
TEST_F(CpuKnowledge, AlmostCombinationBreakingARankTrioIsNotPossible) {
    const struct {
        const char* hand;
        int combType5O;
    } cases[] = {
        {"3O 3C 3E 5O 9B 11C 1E", 0},  // 3O lies in the chosen set of three
        {"3O 3C 3E 3B 5O 9B 1E", 1},   // a set of four is no trio
    };
    for (const auto& c : cases) {
        CpuPlayer cpu(random_);
        cpu.SetAIDifficulty(2);
        Deal(cpu, c.hand);
        cpu.FindAlmostCombinations();
        cpu.SetCardInfo({});
        EXPECT_EQ(Cell(cpu, "5O").combType, c.combType5O) << c.hand;
    }
}

TEST_F(CpuKnowledge, ParCanCombine) {
    CpuPlayer cpu(random_);
    CardInfoGrid& grid = cpu.cardInfo;
    auto gone = [&](const char* id) { HandQueries::CellOf(grid, C(id)).probability = 0.0f; };
    auto reset = [&] { cpu.InitCardInfo(); };

    EXPECT_TRUE(ExtremeAI::ParCanCombine(C("1O"), C("2O"), grid));
    gone("3O");
    EXPECT_FALSE(ExtremeAI::ParCanCombine(C("1O"), C("2O"), grid)) << "an ace looks only above";
    reset();

    gone("4O");
    EXPECT_TRUE(ExtremeAI::ParCanCombine(C("6O"), C("5O"), grid));
    gone("7O");
    EXPECT_FALSE(ExtremeAI::ParCanCombine(C("6O"), C("5O"), grid));
    reset();

    gone("12O");  // not above 12: a value the deck lacks always counts as possible
    EXPECT_TRUE(ExtremeAI::ParCanCombine(C("11O"), C("12O"), grid));
    reset();

    gone("7E");
    EXPECT_TRUE(ExtremeAI::ParCanCombine(C("7O"), C("7C"), grid));
    gone("7B");
    EXPECT_FALSE(ExtremeAI::ParCanCombine(C("7O"), C("7C"), grid));
    reset();

    UseDeck(48, 2);
    gone("6O");
    gone("4O");
    EXPECT_TRUE(ExtremeAI::ParCanCombine(C("5O"), C("1J"), grid)) << "a joker pair can grow";
}

// 7O lies in the pair 7O-7C and the run pair 7O-8O; neither partner is in a group of three.
TEST_F(CpuKnowledge, TrianglesAreRecordedAtEveryExtremeDiscard) {
    CpuPlayer cpu(random_);
    cpu.SetAIDifficulty(4);
    Deal(cpu, "7O 7C 8O 1E 3B 10C 12E 5B");
    cpu.ThrowCard({}, 0);
    ASSERT_EQ(cpu.triangleCards.size(), 1u);
    EXPECT_EQ(cpu.triangleCards[0], Cards("7O 7C 8O"));
    cpu.ThrowCard({}, 0);
    EXPECT_EQ(cpu.triangleCards.size(), 2u) << "the same triangle is added again";

    // No triangle when a pair can no longer grow: 6O and 9O are gone (seen twice).
    CpuPlayer other(random_);
    other.SetAIDifficulty(4);
    Deal(other, "7O 7C 8O 1E 3B 10C 12E 5B");
    other.cardsTakenByPlayer = Cards("6O 9O");
    other.ThrowCard(Cards("6O 9O"), 0);
    EXPECT_TRUE(other.triangleCards.empty());
}

TEST_F(CpuKnowledge, NoTriangleWhenAPartnerIsInAGroupOfThree) {
    CpuPlayer cpu(random_);
    cpu.SetAIDifficulty(4);
    // 8O lies in the pairs 8O-8C and 7O-8O, 8C in 8O-8C and 7C-8C; but 7O and 7C are also in
    // the set 7O 7C 7E.
    Deal(cpu, "7O 7C 7E 8O 8C 1E 3B 12B");
    cpu.ThrowCard({}, 0);
    EXPECT_TRUE(cpu.triangleCards.empty());
}

}  // namespace
