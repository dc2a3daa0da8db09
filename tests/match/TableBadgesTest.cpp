// The stock's count and the mark on the ace of oros while it is the joker.
#include <gtest/gtest.h>

#include "match/MatchFixture.h"

namespace {

using TurnGame = SceneController::TurnGame;

// The ace of oros, 1O, is left out on purpose of this row, so while the computer holds it the ace
// can only be with the human, on the pile or in the stock.
const std::vector<std::string> kRival = {"7C", "8C", "9C", "2E", "5O", "3C", "2B"};

class TableBadgesTest : public ::testing::Test {
  protected:
    // The joker type is stored before the match opens, and the cards are arranged only once play
    // has begun. The closing frame gives the badges a pass over the arranged table before a test
    // reads them.
    void Start(int typeJoker, const std::vector<std::string>& human,
               const std::vector<std::string>& pile) {
        f.store.SetInt(SettingsKeys::TypeJoker, typeJoker);
        f.Open();
        ASSERT_TRUE(f.UntilPlaying());
        f.Arrange(human, kRival, pile);
        TableScript::SetTurn(*f.match, TurnGame::SinglePlayer);
        f.Frames(1);
    }
    const GameObject& Mark() const { return *f.match->Badges().JokerMark(); }
    MatchFixture f;
};

TEST_F(TableBadgesTest, TheStockCountFollowsTheStock) {
    Start(0, {"1O", "2O", "3O", "5C", "5E", "5B", "2C"}, {"10E"});
    const GameObject& count = *f.match->Badges().StockCount();
    EXPECT_TRUE(count.visible);
    // Seven cards in each hand and one on the pile make 15 of the 48, so the label must read 33;
    // the draw below brings it to 32.
    EXPECT_EQ(count.label->text, std::to_string(48 - 15));
    f.driver.PressKey(Key::S);
    f.Frames(1);
    EXPECT_EQ(count.label->text, std::to_string(48 - 16));
    EXPECT_EQ(f.match->Stock().size(), 32u);
}

TEST_F(TableBadgesTest, TheJokerAceIsMarkedInTheRowAndOnTopOfThePile) {
    Start(1, {"1O", "2O", "3O", "5C", "5E", "5B", "2C"}, {"10E"});
    const Card* ace = f.CardById("1O");
    ASSERT_TRUE(ace->IsJoker());
    ASSERT_TRUE(f.UntilIdle());
    f.Frames(1);
    ASSERT_TRUE(Mark().visible);
    EXPECT_NEAR(Mark().position.x, ace->Object()->position.x - 0.44f, 1e-3f);
    EXPECT_EQ(Mark().label->text, "★");

    // On the pile it is marked while it is the top card, not once another covers it.
    f.Arrange({"4O", "2O", "3O", "5C", "5E", "5B", "2C"}, kRival, {"10E", "1O"});
    f.Frames(1);
    EXPECT_TRUE(Mark().visible);
    // The last id in the pile list is the top card, so here 10E covers the ace.
    f.Arrange({"4O", "2O", "3O", "5C", "5E", "5B", "2C"}, kRival, {"1O", "10E"});
    f.Frames(1);
    EXPECT_FALSE(Mark().visible);
}

TEST_F(TableBadgesTest, NoMarkWhenTheAceIsAnOrdinaryCard) {
    Start(0, {"1O", "2O", "3O", "5C", "5E", "5B", "2C"}, {"10E"});
    f.Frames(1);
    EXPECT_FALSE(Mark().visible);
}

TEST_F(TableBadgesTest, NoMarkOnTheAceInTheComputersHiddenRow) {
    Start(1, {"4O", "2O", "3O", "5C", "5E", "5B", "2C"}, {"10E"});
    // Start deals kRival, so a second arrangement is needed to swap 7C for the ace in the
    // computer's row.
    f.Arrange({"4O", "2O", "3O", "5C", "5E", "5B", "2C"},
              {"1O", "8C", "9C", "2E", "5O", "3C", "2B"}, {"10E"});
    f.Frames(1);
    EXPECT_FALSE(Mark().visible);
}

}  // namespace
