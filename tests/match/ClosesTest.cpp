/*
 * Closes rounds from both seats and checks the states the match goes through, the round's points
 * and the cards that change place. A test opens a MatchFixture, waits until play begins, lays out
 * both hands and the pile, sets the discard counts and steps one frame. The human closes by
 * clicking a button while holding eight cards; the computer closes by itself with seven. A knock
 * passes through LayOff, where cards may move onto the knocker's melds, before RoundEnd; the other
 * kinds go straight to RoundEnd.
 */
#include <gtest/gtest.h>

#include "match/MatchFixture.h"

namespace {

using GameState = SceneController::GameState;
using TurnGame = SceneController::TurnGame;
using CloseGameType = SceneController::CloseGameType;

// The computer's hand for the human's closes: 7C 8C 9C and four unmelded cards worth 12 that no
// meld of the human's hands below takes.
const std::vector<std::string> kCpuDeadwood12 = {"7C", "8C", "9C", "2E", "5B", "3C", "2B"};

struct HumanClose {
    const char* name;
    int typeJoker;
    std::vector<std::string> hand;  // eight cards: the human has drawn
    const char* button;
    CloseGameType type;
    const char* closeCard;
    // Points for this round alone, which the test adds to stored totals of 20 and -30. The knock
    // row gives 20 + 3 = 23 and -30 + 12 = -18; a negative value lowers the total, so menosdiez
    // turns 20 into 10.
    int playerPoints;
    int cpuPoints;
};

class HumanCloseTest : public ::testing::TestWithParam<HumanClose> {};

TEST_P(HumanCloseTest, RoundTextAndPointsByKindOfClose) {
    const HumanClose& c = GetParam();
    MatchFixture f;
    f.store.SetInt(SettingsKeys::TypeJoker, c.typeJoker);
    f.store.SetInt(SettingsKeys::TotalPointsPlayer, 20);
    f.store.SetInt(SettingsKeys::TotalPointsCpu, -30);
    f.Open();
    ASSERT_TRUE(f.UntilPlaying());
    f.Arrange(c.hand, kCpuDeadwood12, {"10E"});
    SceneController& m = *f.match;
    TableScript::SetDiscards(m, 1, 1);
    f.Frames(1);
    ASSERT_TRUE(f.driver.Click(c.button)) << c.name;
    EXPECT_EQ(m.State(), GameState::DiscardCard);
    EXPECT_EQ(m.CloseKind(), c.type);
    // The click sets DiscardCard, and one frame later a knock is already in LayOff, with the close
    // card on the pile and seven cards left in the hand.
    f.Frames(1);
    ASSERT_NE(m.CloseCard(), nullptr);
    EXPECT_EQ(m.CloseCard()->CardID, c.closeCard);
    EXPECT_EQ(m.Pile().back(), m.CloseCard());
    EXPECT_EQ(m.PlayerHand().handPlayer.size(), 7u);
    // Continue shows twice after a knock: first to end the lay-off, then at the round's end. The
    // click in this branch leads from LayOff to RoundEnd, a step the other kinds do not have.
    if (c.type == CloseGameType::knock) {
        EXPECT_EQ(m.State(), GameState::LayOff);
        // The computer has nothing to lay off; Continue appears once it has tried.
        ASSERT_TRUE(f.Until([&] { return m.Shows(CardTable::TableButton::Continue); }));
        EXPECT_EQ(m.RivalHand().handPlayer.size(), 7u);
        ASSERT_TRUE(f.UntilIdle());
        ASSERT_TRUE(f.driver.Click("continueButton"));
    }
    EXPECT_EQ(m.State(), GameState::RoundEnd);
    ASSERT_TRUE(f.Until([&] { return m.Shows(CardTable::TableButton::Continue); }));
    EXPECT_EQ(
        m.ObjectOf(CardTable::TableObject::RoundPoints)->label->text,
        "YOU : " + std::to_string(c.playerPoints) + "       CPU : " + std::to_string(c.cpuPoints));
    EXPECT_TRUE(m.ObjectOf(CardTable::TableObject::RoundPoints)->visible);
    EXPECT_TRUE(m.ObjectOf(CardTable::TableObject::ScorePanel)->visible);
    EXPECT_EQ(m.PlayerHand().totalPoints, 20 + c.playerPoints);
    EXPECT_EQ(m.RivalHand().totalPoints, -30 + c.cpuPoints);
    EXPECT_EQ(m.ObjectOf(CardTable::TableObject::PlayerPoints)->label->text,
              std::to_string(20 + c.playerPoints));
    // Saved at once, so the match goes on after a restart.
    EXPECT_EQ(f.store.Saved().GetInt(SettingsKeys::TotalPointsPlayer, 0), 20 + c.playerPoints);
    EXPECT_EQ(f.store.Saved().GetInt(SettingsKeys::TotalPointsCpu, 0), -30 + c.cpuPoints);
    EXPECT_TRUE(m.PlayerDeals()) << "the deal passes to the other side";
    // Every card of the computer is shown at the round's end.
    ASSERT_TRUE(f.UntilIdle());
    for (const Card* card : m.RivalHand().handPlayer) {
        EXPECT_EQ(card->ShownImage(), card->frontCard) << card->CardID;
    }
}

// In each row the eighth card is the one laid down. In the knock row 1O 2O 3O and 4C 4E 4B are
// melds, so the 3B leaves 3 points; menosdiez has 4O in its place and nothing is left over. In the
// one-joker row 1O stands for 5O in the run 3O to 9O; in the two-joker row 1J and 2J stand for 7O
// and 10O in the run 5O to 11O.
INSTANTIATE_TEST_SUITE_P(
    Kinds, HumanCloseTest,
    ::testing::Values(HumanClose{"knock",
                                 0,
                                 {"1O", "2O", "3O", "4C", "4E", "4B", "3B", "12B"},
                                 "knockButton",
                                 CloseGameType::knock,
                                 "12B",
                                 3,
                                 12},
                      HumanClose{"menosdiez",
                                 0,
                                 {"1O", "2O", "3O", "4C", "4E", "4B", "4O", "9B"},
                                 "menosDiezButton",
                                 CloseGameType::menosdiez,
                                 "9B",
                                 -10,
                                 12},
                      HumanClose{"tolvena",
                                 0,
                                 {"5O", "6O", "7O", "8O", "9O", "10O", "11O", "12O"},
                                 "runColorButton",
                                 CloseGameType::runcolor,
                                 "12O",
                                 0,
                                 101},
                      HumanClose{"tolvena_one_joker",
                                 1,
                                 {"3O", "4O", "1O", "6O", "7O", "8O", "9O", "12B"},
                                 "runColorButton",
                                 CloseGameType::runcolor,
                                 "12B",
                                 -50,
                                 12},
                      HumanClose{"tolvena_two_jokers",
                                 2,
                                 {"5O", "6O", "1J", "8O", "9O", "2J", "11O", "12B"},
                                 "runColorButton",
                                 CloseGameType::runcolor,
                                 "12B",
                                 -25,
                                 12}),
    [](const auto& info) { return std::string(info.param.name); });

class CpuCloseTest : public ::testing::Test {
  protected:
    // Gives the computer the move with seven cards and steps a single frame. The close happens
    // within that frame, so a test can check it as soon as Start returns. The turn changes hands
    // only after the cards are in place, so the computer acts on the arranged hand.
    void Start(const std::vector<std::string>& human, const std::vector<std::string>& cpu) {
        f.store.SetInt(SettingsKeys::TypeJoker, 0);
        f.store.SetFloat(SettingsKeys::Difficulty, 0.1f);
        f.Open();
        ASSERT_TRUE(f.UntilPlaying());
        f.Arrange(human, cpu, {"10E"});
        // The counts are the human's, then the computer's. The computer may not close until the
        // human has discarded, so a first count of 0 would leave the round open.
        TableScript::SetDiscards(*f.match, 1, 1);
        TableScript::SetTurn(*f.match, TurnGame::MachinePlayer);
        f.Frames(1);
    }
    MatchFixture f;
};

// The run 1O 2O 3O and the four 4s take all seven cards, so the computer closes before it draws.
// With no eighth card to lay down, the pile's top card, 10E, serves as the close card. The human
// has no meld: 9 + 10 + 10 + 7 + 3 + 5 + 8 = 52, where 11 and 12 count 10 each.
TEST_F(CpuCloseTest, MinusTenAtTheStartOfItsTurnTurnsThePileTopDown) {
    Start({"9B", "11C", "12E", "7O", "3B", "5C", "8E"}, {"1O", "2O", "3O", "4C", "4E", "4B", "4O"});
    SceneController& m = *f.match;
    EXPECT_EQ(m.State(), GameState::RoundEnd);
    EXPECT_EQ(m.Closer(), TurnGame::MachinePlayer);
    EXPECT_EQ(m.CloseKind(), CloseGameType::menosdiez);
    EXPECT_EQ(m.ObjectOf(CardTable::TableObject::Alert)->label->text, "-10");
    ASSERT_NE(m.CloseCard(), nullptr);
    EXPECT_EQ(m.CloseCard()->CardID, "10E");
    ASSERT_TRUE(f.Until([&] { return m.Shows(CardTable::TableButton::Continue); }));
    EXPECT_EQ(m.CloseCard()->ShownImage(), m.CloseCard()->backCard);
    EXPECT_EQ(m.ObjectOf(CardTable::TableObject::RoundPoints)->label->text,
              "YOU : 52       CPU : -10");
}

TEST_F(CpuCloseTest, AfterItsKnockTheHumanLaysOffOntoItsRun) {
    // The computer knocks with 2O 2C 2E + 5B 6B 7B and 3C; the human's 8B extends its run.
    Start({"8B", "1O", "5O", "9O", "11C", "3E", "12E"}, {"5B", "6B", "7B", "2O", "2C", "2E", "3C"});
    SceneController& m = *f.match;
    ASSERT_EQ(m.State(), GameState::LayOff);
    ASSERT_TRUE(f.Until([&] { return m.Shows(CardTable::TableButton::Continue); }));
    // Nothing in this hand melds, so the sum is 8 + 1 + 5 + 9 + 10 + 3 + 10 = 46. Once the 8B has
    // left, 38 remain, and the round's text must show that number.
    const int before = m.PlayerHand().GetDeadwood();
    Card* eight = f.CardById("8B");
    // A card that fits no meld stays where it is.
    f.TapAt(f.CardById("12E")->Object()->position.xy() + Vec2{0.3f, 0.0f});
    EXPECT_EQ(m.PlayerHand().handPlayer.size(), 7u);
    f.TapAt(eight->Object()->position.xy() + Vec2{-0.4f, 0.0f});
    EXPECT_EQ(m.PlayerHand().handPlayer.size(), 6u);
    const auto cpuIds = MatchFixture::Ids(m.RivalHand().handPlayer);
    EXPECT_NE(std::find(cpuIds.begin(), cpuIds.end(), "8B"), cpuIds.end());
    EXPECT_EQ(m.PlayerHand().GetDeadwood(), before - 8);
    ASSERT_TRUE(f.UntilIdle());
    EXPECT_NEAR(eight->Object()->position.y, 2.27f, 1e-3f) << "drawn in the computer's row";
    ASSERT_TRUE(f.driver.Click("continueButton"));
    ASSERT_TRUE(f.Until([&] { return m.Shows(CardTable::TableButton::Continue); }));
    EXPECT_EQ(m.ObjectOf(CardTable::TableObject::RoundPoints)->label->text,
              "YOU : " + std::to_string(before - 8) + "       CPU : 3");
}

TEST_F(CpuCloseTest, AfterTheHumansKnockTheComputerLaysOffInPasses) {
    // The human knocks on 3O 4O 5O; the computer's 6O fits, and then its 7O.
    MatchFixture& g = f;
    g.store.SetInt(SettingsKeys::TypeJoker, 0);
    g.Open();
    ASSERT_TRUE(g.UntilPlaying());
    // The 7O is listed ahead of the 6O, so a single pass in that order would leave it behind: it
    // fits only once the 6O has made the run 3O to 6O. Two cards change hands, which gives 7 - 2 =
    // 5 and 7 + 2 = 9.
    g.Arrange({"3O", "4O", "5O", "9C", "9E", "9B", "2B", "12B"},
              {"7O", "6O", "1C", "1E", "11B", "11C", "12C"}, {"10E"});
    SceneController& m = *g.match;
    TableScript::SetDiscards(m, 1, 1);
    g.Frames(1);
    ASSERT_TRUE(g.driver.Click("knockButton"));
    ASSERT_TRUE(g.Until([&] { return m.Shows(CardTable::TableButton::Continue); }));
    EXPECT_EQ(m.RivalHand().handPlayer.size(), 5u);
    EXPECT_EQ(m.PlayerHand().handPlayer.size(), 9u);
    EXPECT_EQ(m.RivalHand().GetDeadwood(), 1 + 1 + 10 + 10 + 10);
}

}  // namespace
