#include "CpuTestSupport.h"

namespace {

class CpuCarryOver : public CpuTest {};

TEST_F(CpuCarryOver, VeryHardBehaviourSwitchesOnFiveTenPointCardsAndBack) {
    CpuPlayer cpu(random_);
    cpu.SetAIDifficulty(3);
    const struct {
        const char* hand;
        VeryHardAI::Behavior behavior;
        const char* discard;
    } turns[] = {
        {"10O 11O 12O 2E 5C 3B 1C 12B", VeryHardAI::Behavior::knock, "12B"},
        {"10O 11O 12O 10C 11E 12B 2E 5C", VeryHardAI::Behavior::throwFaceCards, "10C"},
        {"10O 11O 12O 10C 11E 12B 2E 1C", VeryHardAI::Behavior::throwFaceCards, "10C"},
        // Four ten-point cards: back to knock, which keeps 10C (paired with the loose 9C).
        {"10O 11O 12O 9C 10C 2E 5B 3B", VeryHardAI::Behavior::knock, "5B"},
    };
    for (const auto& turn : turns) {
        Deal(cpu, turn.hand);
        EXPECT_EQ(Id(cpu.ThrowCard({}, 0)), turn.discard) << turn.hand;
        EXPECT_EQ(cpu.veryHardAI.currentBehavior, turn.behavior) << turn.hand;
    }
}

TEST_F(CpuCarryOver, BehavioursAndTrianglesOutliveARound) {
    CpuPlayer cpu(random_);
    cpu.SetAIDifficulty(4);
    Deal(cpu, "10O 11O 12O 11C 12C 7O 7E 8O");
    cpu.ThrowCard({}, 0);
    ASSERT_EQ(cpu.extremeAI.currentBehavior, ExtremeAI::Behavior::throwFaceCards);
    ASSERT_FALSE(cpu.triangleCards.empty());
    cpu.cardsTakenByPlayer = Cards("3B");
    cpu.turns = 4;

    cpu.Reset();
    EXPECT_EQ(cpu.turns, 0);
    EXPECT_EQ(cpu.extremeAI.currentBehavior, ExtremeAI::Behavior::throwFaceCards);
    EXPECT_FALSE(cpu.triangleCards.empty());
    EXPECT_EQ(cpu.cardsTakenByPlayer, Cards("3B"));
}

// 7O formed a triangle at one turn; at a later turn it lies only in the pair 7O-7E and still
// scores 5, so the CPU throws 7E (4) instead. A CPU without that history throws 7O (equal
// scores, the first card stays).
TEST_F(CpuCarryOver, TriangleCardsKeepTheirScoreAtLaterTurns) {
    CpuPlayer withHistory(random_);
    withHistory.SetAIDifficulty(4);
    Deal(withHistory, "7O 7C 8O 1E 3B 10C 12E 5B");
    withHistory.ThrowCard({}, 0);
    ASSERT_EQ(withHistory.triangleCards.size(), 1u);

    CpuPlayer fresh(random_);
    fresh.SetAIDifficulty(4);

    const std::string later = "1B 2B 3B 10C 11C 12C 7O 7E";
    Deal(withHistory, later);
    Deal(fresh, later);
    EXPECT_EQ(Id(withHistory.ThrowCard({}, 0)), "7E");
    EXPECT_EQ(Id(fresh.ThrowCard({}, 0)), "7O");
    EXPECT_EQ(ExtremeAI::GetScoreCard(C("7O"), withHistory.multiList, withHistory.cardInfo,
                                      withHistory.bestPlayCards, {}, {}, withHistory.triangleCards),
              5);
    EXPECT_EQ(withHistory.triangleCards.size(), 1u) << "the later hand holds no triangle";
}

TEST_F(CpuCarryOver, ColorSuitFollowsTheLastNaturalCard) {
    UseDeck(48, 2);
    CpuPlayer cpu(random_);
    cpu.SetAIDifficulty(4);
    Deal(cpu, "1O 2O 3O 9E 10E 12B 5C 7C");
    cpu.ThrowCard({}, 0);
    EXPECT_EQ(cpu.extremeAI.colorSuit, 'B');
    Deal(cpu, "1J 2J 4E 6C 8O 9O 10O 11E");
    cpu.ThrowCard({}, 0);
    EXPECT_EQ(cpu.extremeAI.colorSuit, 'E');
}

// The knowledge of the opponent's taken cards changes what the Extreme level keeps: with 5E in
// the pile and in the opponent's hand the almost-combination 4E-6E is dead and scores 0.
TEST_F(CpuCarryOver, TakenCardsChangeTheExtremeChoice) {
    CpuPlayer cpu(random_);
    cpu.SetAIDifficulty(4);
    Deal(cpu, "8O 9O 10O 11O 12O 4E 6E 2C");
    EXPECT_EQ(Id(cpu.ThrowCard(Cards("5E"), 0)), "2C");
    cpu.cardsTakenByPlayer = Cards("5E");
    EXPECT_EQ(Id(cpu.ThrowCard(Cards("5E"), 0)), "6E");
}

}  // namespace
