#include <gtest/gtest.h>

#include "match/MatchFixture.h"

namespace {

using GameState = SceneController::GameState;
using TurnGame = SceneController::TurnGame;

// The computer at the Basic level (it asks for the top discard only when it is a joker) to move
// after the human's discard, with the two-joker deck.
class CpuTurnTest : public ::testing::Test {
  protected:
    void SetUp() override {
        f.store.SetFloat(SettingsKeys::Difficulty, 0.0f);
        f.Open();
        ASSERT_TRUE(f.UntilPlaying());
    }

    void ComputerMoves() {
        f.match->turnGame = TurnGame::MachinePlayer;
        f.match->cardsThrowPlayer = 1;
    }

    // Steps until the computer's turn has passed back to the human (or the round closed).
    void UntilHumansTurn() {
        ASSERT_TRUE(f.Until([&] {
            return (f.match->turnGame == TurnGame::SinglePlayer && !f.match->playerThrowcard) ||
                   f.match->gameState != GameState::Playing;
        }));
    }

    MatchFixture f;
};

TEST_F(CpuTurnTest, KeepsTheTopDiscardOnlyWhenItMeldsMoreCards) {
    // No pair and no neighbours: a joker on the pile melds nothing more, so it stays there and
    // the computer draws from the stock.
    f.Arrange({"2O", "4O", "6O", "8O", "10O", "12O", "2C"},
              {"1O", "3C", "5E", "7B", "9O", "11C", "12E"}, {"1J"}, {"6B"});
    ComputerMoves();
    UntilHumansTurn();
    SceneController& m = *f.match;
    ASSERT_GE(m.usedCardsTable.size(), 2u);
    EXPECT_EQ(m.usedCardsTable[0]->CardID, "1J");
    EXPECT_EQ(m.cpu.handPlayer.size(), 7u);
    EXPECT_EQ(m.cardsThrowCpu, 1);
    const auto cpuIds = MatchFixture::Ids(m.cpu.handPlayer);
    const bool drewStock = std::find(cpuIds.begin(), cpuIds.end(), "6B") != cpuIds.end() ||
                           m.usedCardsTable.back()->CardID == "6B";
    EXPECT_TRUE(drewStock) << "the stock's first card was drawn";
}

TEST_F(CpuTurnTest, TakesTheJokerThatMakesAMeldAndDiscardsInTheSameStep) {
    f.Arrange({"2O", "4O", "6O", "8O", "10O", "12O", "2C"},
              {"5O", "5C", "3E", "7B", "9O", "11C", "12E"}, {"1J"}, {"6B"});
    const std::size_t stock = f.match->cardsTable.size();
    ComputerMoves();
    UntilHumansTurn();
    SceneController& m = *f.match;
    const auto cpuIds = MatchFixture::Ids(m.cpu.handPlayer);
    EXPECT_NE(std::find(cpuIds.begin(), cpuIds.end(), "1J"), cpuIds.end());
    EXPECT_EQ(m.cardsTable.size(), stock) << "nothing drawn from the stock";
    ASSERT_EQ(m.usedCardsTable.size(), 1u);
    EXPECT_NE(m.usedCardsTable.back()->CardID, "1J");
    EXPECT_EQ(m.cpu.handPlayer.size(), 7u);
    EXPECT_EQ(m.cardsThrowCpu, 1);
}

TEST_F(CpuTurnTest, ClosesWithTheTakenCardWhichLeavesThePile) {
    // With the joker the computer holds 5O 5C J and 6E 7E 8E: a knock of 2 with the 12B laid
    // down; the joker must not stay on the pile.
    f.match->cpu.SetAIDifficulty(1);
    f.Arrange({"2O", "4O", "6O", "8O", "10O", "12O", "2C"},
              {"5O", "5C", "6E", "7E", "8E", "2B", "12B"}, {"4C", "1J"});
    ComputerMoves();
    f.match->cardsThrowCpu = 1;
    ASSERT_TRUE(f.Until([&] { return f.match->gameState != GameState::Playing; }));
    SceneController& m = *f.match;
    EXPECT_EQ(m.playerWhoCloseGame, TurnGame::MachinePlayer);
    EXPECT_EQ(m.closeGameType, SceneController::CloseGameType::knock);
    EXPECT_EQ(m.gameState, GameState::LayOff);
    const auto pile = MatchFixture::Ids(m.usedCardsTable);
    EXPECT_EQ(std::count(pile.begin(), pile.end(), "1J"), 0);
    ASSERT_NE(m.closeCard, nullptr);
    EXPECT_EQ(m.usedCardsTable.back(), m.closeCard);
    EXPECT_EQ(m.closeCard->CardID, "12B");
    EXPECT_EQ(m.alertMsg->Label().text, "Knock");
    ASSERT_TRUE(f.UntilIdle());
    EXPECT_EQ(m.closeCard->ShownImage(), m.closeCard->backCard) << "the close card lies face down";
}

TEST_F(CpuTurnTest, RefillsAnEmptyStockBeforeDrawing) {
    f.Arrange({"2O", "4O", "6O", "8O", "10O", "12O", "2C"},
              {"1O", "3C", "5E", "7B", "9O", "11C", "12E"}, {"10B"});
    SceneController& m = *f.match;
    m.usedCardsTable.insert(m.usedCardsTable.begin(), m.cardsTable.begin(), m.cardsTable.end());
    m.cardsTable.clear();
    const std::size_t all = m.usedCardsTable.size();
    ComputerMoves();
    f.Frames(1);
    EXPECT_EQ(m.alertMsg->Label().text, "Shuffling ");
    EXPECT_EQ(m.usedCardsTable.size(), 1u);
    EXPECT_EQ(m.cardsTable.size(), all - 1);
    EXPECT_EQ(m.cpu.handPlayer.size(), 7u) << "the draw comes at the next step";
    UntilHumansTurn();
    EXPECT_EQ(m.cardsTable.size(), all - 2);
    EXPECT_EQ(m.usedCardsTable.size(), 2u);
    EXPECT_EQ(m.cpu.handPlayer.size(), 7u);
}

TEST_F(CpuTurnTest, AllMeldedButNotAllowedToCloseStillDiscards) {
    // Eight melded cards and no discard yet by the human: the computer may not close, and
    // its levels have no card to throw; it lays down its close card and the turn passes.
    f.Arrange({"2C", "4C", "6C", "8C", "10C", "12C", "2B"},
              {"1O", "2O", "3O", "4O", "6E", "7E", "8E"}, {"10B"}, {"9E"});
    f.match->turnGame = TurnGame::MachinePlayer;
    UntilHumansTurn();
    SceneController& m = *f.match;
    EXPECT_EQ(m.gameState, GameState::Playing);
    EXPECT_EQ(m.cpu.handPlayer.size(), 7u);
    EXPECT_EQ(m.cardsThrowCpu, 1);
}

}  // namespace
