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
        TableScript::SetTurn(*f.match, TurnGame::MachinePlayer);
        TableScript::SetDiscards(*f.match, 1, f.match->RivalDiscards());
    }

    // Steps until the computer's turn has passed back to the human (or the round closed).
    void UntilHumansTurn() {
        ASSERT_TRUE(f.Until([&] {
            return (f.match->Turn() == TurnGame::SinglePlayer && !f.match->DiscardPending()) ||
                   f.match->State() != GameState::Playing;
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
    ASSERT_GE(m.Pile().size(), 2u);
    EXPECT_EQ(m.Pile()[0]->CardID, "1J");
    EXPECT_EQ(m.RivalHand().handPlayer.size(), 7u);
    EXPECT_EQ(m.RivalDiscards(), 1);
    const auto cpuIds = MatchFixture::Ids(m.RivalHand().handPlayer);
    const bool drewStock = std::find(cpuIds.begin(), cpuIds.end(), "6B") != cpuIds.end() ||
                           m.Pile().back()->CardID == "6B";
    EXPECT_TRUE(drewStock) << "the stock's first card was drawn";
}

TEST_F(CpuTurnTest, TakesTheJokerThatMakesAMeldAndDiscardsInTheSameStep) {
    f.Arrange({"2O", "4O", "6O", "8O", "10O", "12O", "2C"},
              {"5O", "5C", "3E", "7B", "9O", "11C", "12E"}, {"1J"}, {"6B"});
    const std::size_t stock = f.match->Stock().size();
    ComputerMoves();
    UntilHumansTurn();
    SceneController& m = *f.match;
    const auto cpuIds = MatchFixture::Ids(m.RivalHand().handPlayer);
    EXPECT_NE(std::find(cpuIds.begin(), cpuIds.end(), "1J"), cpuIds.end());
    EXPECT_EQ(m.Stock().size(), stock) << "nothing drawn from the stock";
    ASSERT_EQ(m.Pile().size(), 1u);
    EXPECT_NE(m.Pile().back()->CardID, "1J");
    EXPECT_EQ(m.RivalHand().handPlayer.size(), 7u);
    EXPECT_EQ(m.RivalDiscards(), 1);
}

TEST_F(CpuTurnTest, ClosesWithTheTakenCardWhichLeavesThePile) {
    // With the joker the computer holds 5O 5C J and 6E 7E 8E: a knock of 2 with the 12B laid
    // down; the joker must not stay on the pile.
    TableScript::SetRivalLevel(*f.match, 1);
    f.Arrange({"2O", "4O", "6O", "8O", "10O", "12O", "2C"},
              {"5O", "5C", "6E", "7E", "8E", "2B", "12B"}, {"4C", "1J"});
    ComputerMoves();
    TableScript::SetDiscards(*f.match, f.match->PlayerDiscards(), 1);
    ASSERT_TRUE(f.Until([&] { return f.match->State() != GameState::Playing; }));
    SceneController& m = *f.match;
    EXPECT_EQ(m.Closer(), TurnGame::MachinePlayer);
    EXPECT_EQ(m.CloseKind(), SceneController::CloseGameType::knock);
    EXPECT_EQ(m.State(), GameState::LayOff);
    const auto pile = MatchFixture::Ids(m.Pile());
    EXPECT_EQ(std::count(pile.begin(), pile.end(), "1J"), 0);
    ASSERT_NE(m.CloseCard(), nullptr);
    EXPECT_EQ(m.Pile().back(), m.CloseCard());
    EXPECT_EQ(m.CloseCard()->CardID, "12B");
    EXPECT_EQ(m.ObjectOf(CardTable::TableObject::Alert)->label->text, "Knock");
    ASSERT_TRUE(f.UntilIdle());
    EXPECT_EQ(m.CloseCard()->ShownImage(), m.CloseCard()->backCard)
        << "the close card lies face down";
}

TEST_F(CpuTurnTest, RefillsAnEmptyStockBeforeDrawing) {
    f.Arrange({"2O", "4O", "6O", "8O", "10O", "12O", "2C"},
              {"1O", "3C", "5E", "7B", "9O", "11C", "12E"}, {"10B"});
    SceneController& m = *f.match;
    TableScript::EmptyStockUnderPile(m);
    const std::size_t all = m.Pile().size();
    ComputerMoves();
    f.Frames(1);
    EXPECT_EQ(m.ObjectOf(CardTable::TableObject::Alert)->label->text, "Shuffling ");
    EXPECT_EQ(m.Pile().size(), 1u);
    EXPECT_EQ(m.Stock().size(), all - 1);
    EXPECT_EQ(m.RivalHand().handPlayer.size(), 7u) << "the draw comes at the next step";
    UntilHumansTurn();
    EXPECT_EQ(m.Stock().size(), all - 2);
    EXPECT_EQ(m.Pile().size(), 2u);
    EXPECT_EQ(m.RivalHand().handPlayer.size(), 7u);
}

TEST_F(CpuTurnTest, AllMeldedButNotAllowedToCloseStillDiscards) {
    // Eight melded cards and no discard yet by the human: the computer may not close, and
    // its levels have no card to throw; it lays down its close card and the turn passes.
    f.Arrange({"2C", "4C", "6C", "8C", "10C", "12C", "2B"},
              {"1O", "2O", "3O", "4O", "6E", "7E", "8E"}, {"10B"}, {"9E"});
    TableScript::SetTurn(*f.match, TurnGame::MachinePlayer);
    UntilHumansTurn();
    SceneController& m = *f.match;
    EXPECT_EQ(m.State(), GameState::Playing);
    EXPECT_EQ(m.RivalHand().handPlayer.size(), 7u);
    EXPECT_EQ(m.RivalDiscards(), 1);
}

}  // namespace
