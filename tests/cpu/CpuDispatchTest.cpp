#include "CpuTestSupport.h"

namespace {

TEST(SetAIDifficulty, MapsLevelNumbers) {
    const struct {
        int number;
        SelectedAI level;
    } cases[] = {{0, SelectedAI::Basic},    {1, SelectedAI::Normal},   {2, SelectedAI::Hard},
                 {3, SelectedAI::VeryHard}, {4, SelectedAI::InsaneAI}, {5, SelectedAI::Maestro},
                 {6, SelectedAI::InsaneAI}, {9, SelectedAI::InsaneAI}, {-1, SelectedAI::InsaneAI}};
    for (const auto& c : cases) {
        ScriptedRandom random;
        CpuPlayer cpu(random);
        cpu.SetAIDifficulty(c.number);
        EXPECT_EQ(cpu.selectedAI, c.level) << "level number " << c.number;
    }
}

TEST(CpuPlayerCreation, StartsAtVeryHardWithDefaultBehaviours) {
    ScriptedRandom random;
    CpuPlayer cpu(random);
    EXPECT_EQ(cpu.selectedAI, SelectedAI::VeryHard);
    EXPECT_EQ(cpu.veryHardAI.currentBehavior, VeryHardAI::Behavior::knock);
    EXPECT_EQ(cpu.extremeAI.currentBehavior, ExtremeAI::Behavior::knock);
    EXPECT_EQ(cpu.extremeAI.colorSuit, 'O');
    EXPECT_EQ(cpu.newPosY, static_cast<float>(Constants::MACHINE_HAND_POSY));
    EXPECT_EQ(cpu.cardInfo[0][0].cardID, "1O");
    EXPECT_EQ(cpu.cardInfo[4][12].cardID, "13J");
    EXPECT_FLOAT_EQ(cpu.cardInfo[2][5].probability, 1.0f / 52.0f);
}

class CpuDispatch : public CpuTest {};

TEST_F(CpuDispatch, JokerOnTopIsTakenAtEveryLevel) {
    UseDeck(48, 2);
    for (int level = 0; level <= 4; ++level) {
        ScriptedRandom random;
        CpuPlayer cpu(random);
        cpu.SetAIDifficulty(level);
        // A fully melded seven: even the levels that check their seven cards take a joker.
        Deal(cpu, "1O 2O 3O 4O 5C 5E 5B");
        EXPECT_TRUE(cpu.IsValidCard(C("1J"), Cards("7E 1J"))) << "level " << level;
        EXPECT_EQ(cpu.turns, 1);
        EXPECT_EQ(random.draws, 0) << "a joker needs no draw";
    }
}

// Hand 2E 4C 4E 5C 7B 7O 12B: pairs 4C-4E and 7B-7O, run pair 4C-5C, almost-combination 2E-4E.
TEST_F(CpuDispatch, TakeDecisionByLevel) {
    const struct {
        const char* top;
        bool basic, normal, hard, veryHard, extreme;
    } cases[] = {
        {"7C", false, true, true, true, true},       // the value of a pair
        {"6C", false, false, true, true, true},      // next to a run pair
        {"3E", false, false, true, true, false},     // fills an almost-combination
        {"10B", false, false, false, false, false},  // fits nothing
    };
    for (const auto& c : cases) {
        const bool expected[] = {c.basic, c.normal, c.hard, c.veryHard, c.extreme};
        for (int level = 0; level <= 4; ++level) {
            ScriptedRandom random;
            random.values = {1};  // the Normal level's one in five comes up
            CpuPlayer cpu(random);
            cpu.SetAIDifficulty(level);
            Deal(cpu, "4C 5C 7B 7O 2E 4E 12B");
            EXPECT_EQ(cpu.IsValidCard(C(c.top), Cards(std::string("9O ") + c.top)), expected[level])
                << c.top << " at level " << level;
            EXPECT_EQ(random.draws, level == 1 ? 1 : 0) << "only Normal draws";
        }
    }
}

TEST_F(CpuDispatch, NormalTakesOnlyWhenTheDrawGivesOne) {
    for (int draw = 0; draw <= 4; ++draw) {
        ScriptedRandom random;
        random.values = {draw};
        CpuPlayer cpu(random);
        cpu.SetAIDifficulty(1);
        Deal(cpu, "4C 5C 7B 7O 2E 4E 12B");
        EXPECT_EQ(cpu.IsValidCard(C("7C"), Cards("7C")), draw == 1) << "draw " << draw;
    }
}

// The eight-card hands below separate the levels' discard choices.
TEST_F(CpuDispatch, DiscardDecisionByLevel) {
    const struct {
        const char* hand;
        const char* basic;
        const char* normal;
        const char* hard;
        const char* veryHard;
        const char* extreme;
    } cases[] = {
        // 12C pairs only with the melded 12O: useless to Basic (no group of three) and to Very
        // hard (its partner is melded); Hard keeps the pair and throws the highest loose card.
        // Extreme scores 12C, 5B and 7C 0 and takes the highest.
        {"10O 11O 12O 12C 2E 4E 5B 7C", "12C", "12C", "7C", "12C", "12C"},
        // 7E-9E is an almost-combination: Extreme scores it 1 and throws the loose 6B instead.
        {"10O 11O 12O 4C 7E 9E 2B 6B", "9E", "9E", "9E", "9E", "6B"},
        // Every card melded (seven cards): no level discards.
        {"1O 2O 3O 4O 5C 5E 5B", "none", "none", "none", "none", "none"},
    };
    for (const auto& c : cases) {
        const char* expected[] = {c.basic, c.normal, c.hard, c.veryHard, c.extreme};
        for (int level = 0; level <= 4; ++level) {
            ScriptedRandom random;
            CpuPlayer cpu(random);
            cpu.SetAIDifficulty(level);
            Deal(cpu, c.hand);
            EXPECT_EQ(Id(cpu.ThrowCard({}, 0)), expected[level]) << c.hand << " level " << level;
        }
    }
}

// At the Extreme level in the 40-card deck no card reaches value 11, so with five ten-point
// cards its own choice is empty and the Very hard fallback throws the highest unmelded card.
TEST_F(CpuDispatch, ExtremeFallsBackToTheVeryHardDiscard) {
    UseDeck(40, 0);
    ScriptedRandom random;
    CpuPlayer cpu(random);
    cpu.SetAIDifficulty(4);
    // 8C 9C 10C melded. Scoring would throw the loose 2B and the Very hard level's own choice
    // would be its lowest ten-point card 9E; the fallback throws the highest, 10E.
    Deal(cpu, "8C 9C 10C 9E 10E 2B 4O 6O");
    EXPECT_EQ(Id(cpu.ThrowCard({}, 0)), "10E");
    EXPECT_EQ(cpu.extremeAI.currentBehavior, ExtremeAI::Behavior::throwFaceCards);
    EXPECT_EQ(cpu.veryHardAI.currentBehavior, VeryHardAI::Behavior::knock)
        << "the Very hard behaviour is updated only at its own level";
}

TEST_F(CpuDispatch, FullyMeldedSevenTakesNoDiscardAtVeryHardAndExtreme) {
    for (int level : {3, 4}) {
        ScriptedRandom random;
        CpuPlayer cpu(random);
        cpu.SetAIDifficulty(level);
        Deal(cpu, "1O 2O 3O 4O 5C 5E 5B");
        // 5O would fit both melds, yet nothing of the seven would go.
        EXPECT_FALSE(cpu.IsValidCard(C("5O"), Cards("5O"))) << "level " << level;
    }
    ScriptedRandom random;
    CpuPlayer hard(random);
    hard.SetAIDifficulty(2);
    Deal(hard, "1O 2O 3O 4O 5C 5E 5B");
    EXPECT_TRUE(hard.IsValidCard(C("5O"), Cards("5O"))) << "Hard makes no seven-card check";
}

TEST_F(CpuDispatch, BasicClosesFromItsEleventhTurn) {
    ScriptedRandom random;
    CpuPlayer cpu(random);
    cpu.SetAIDifficulty(0);
    cpu.CloseLimitNumber = 5;
    cpu.SixCardsLimit = 1;
    Deal(cpu, "1O 2O 3O 4O 5C 5E 5B");  // minus ten
    ASSERT_TRUE(cpu.CanClose());
    for (int turn = 1; turn <= 10; ++turn) {
        cpu.IsValidCard(C("9B"), Cards("9B"));
        EXPECT_FALSE(cpu.CpuCanClose()) << "turn " << turn;
    }
    cpu.IsValidCard(C("9B"), Cards("9B"));
    EXPECT_TRUE(cpu.CpuCanClose());

    cpu.Reset();  // a new round counts again from 0
    Deal(cpu, "1O 2O 3O 4O 5C 5E 5B");
    EXPECT_FALSE(cpu.CpuCanClose());
}

TEST_F(CpuDispatch, OtherLevelsCloseWheneverTheHandAllows) {
    for (int level = 1; level <= 4; ++level) {
        ScriptedRandom random;
        CpuPlayer cpu(random);
        cpu.SetAIDifficulty(level);
        cpu.CloseLimitNumber = 5;
        cpu.SixCardsLimit = 1;
        Deal(cpu, "1O 2O 3O 4O 5C 5E 5B");
        EXPECT_TRUE(cpu.CpuCanClose()) << "level " << level;
        Deal(cpu, "1O 2O 3O 4O 5C 5E 9B");  // deadwood 19
        EXPECT_FALSE(cpu.CpuCanClose()) << "level " << level;
    }
}

}  // namespace
