// The sort button on the table: by rank, by suit, free, in turn, sorting the row at once and
// leaving the stored order option as it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match/MatchFixture.h"

namespace {

using GameState = SceneController::GameState;
using TurnGame = SceneController::TurnGame;
using Ids = std::vector<std::string>;

class SortButtonTest : public ::testing::Test {
  protected:
    void Start(const char* lang) {
        f.store.SetString(SettingsKeys::Lang, lang);
        f.store.SetInt(SettingsKeys::TypeJoker, 0);
        f.Open();
        EXPECT_FALSE(m().SortButton()->visible) << "no row to sort while shuffling";
        ASSERT_TRUE(f.UntilPlaying());
        // 1O 2O 3O meld; the rest is 9B 2C 11O 5E.
        f.Arrange({"9B", "2C", "11O", "5E", "1O", "2O", "3O"},
                  {"7C", "8C", "9C", "2E", "5B", "3C", "2B"}, {"10E"}, {"4B"});
        TableScript::SetTurn(m(), TurnGame::SinglePlayer);
        f.Frames(1);
    }
    SceneController& m() { return *f.match; }
    Ids Row() { return MatchFixture::Ids(m().PlayerHand().handPlayer); }
    std::string Caption() { return m().SortButton()->label->text; }
    void Press() {
        ASSERT_TRUE(f.driver.Click("sortButton"));
        f.Frames(1);
    }
    MatchFixture f;
};

TEST_F(SortButtonTest, CyclesRankSuitFreeAndSortsTheRowAtOnce) {
    Start("en");
    ASSERT_TRUE(m().SortButton()->visible);
    EXPECT_EQ(Caption(), "⇅ Rank");
    EXPECT_EQ(Row(), (Ids{"1O", "2O", "3O", "2C", "5E", "9B", "11O"}));
    const int writes = f.store.UnsavedWriteCount();

    Press();
    EXPECT_EQ(m().RowOrder(), HandOrder::Kind::Suit);
    EXPECT_EQ(Caption(), "⇅ Suit");
    // The suits in their order: bastos, copas, espadas, oros.
    EXPECT_EQ(Row(), (Ids{"1O", "2O", "3O", "9B", "2C", "5E", "11O"}));
    ASSERT_TRUE(f.UntilIdle());
    EXPECT_NEAR(f.CardById("9B")->Object()->position.x, -2.97f + 3 * 0.984f, 1e-3f)
        << "the cards stand in their new places";

    Press();
    EXPECT_EQ(m().RowOrder(), HandOrder::Kind::Free);
    EXPECT_TRUE(m().ManualOrder());
    EXPECT_EQ(Caption(), "⇅ Free");
    EXPECT_EQ(Row(), (Ids{"1O", "2O", "3O", "9B", "2C", "5E", "11O"})) << "free keeps the row";
    // In the free order a drawn card stays where it lands.
    ASSERT_TRUE(f.UntilIdle());
    f.driver.PressKey(Key::S);
    f.Frames(1);
    EXPECT_EQ(Row(), (Ids{"1O", "2O", "3O", "9B", "2C", "5E", "11O", "4B"}));

    Press();
    EXPECT_EQ(m().RowOrder(), HandOrder::Kind::Rank);
    EXPECT_FALSE(m().ManualOrder());
    EXPECT_EQ(Row(), (Ids{"1O", "2O", "3O", "2C", "4B", "5E", "9B", "11O"}));

    // The stored order option is untouched.
    EXPECT_EQ(f.store.UnsavedWriteCount(), writes);
    EXPECT_EQ(f.store.GetInt(SettingsKeys::RankValue, 1), 1);
    EXPECT_EQ(f.store.GetInt(SettingsKeys::SuitValue, 0), 0);
    EXPECT_EQ(f.store.GetInt(SettingsKeys::FreeValue, 0), 0);
    EXPECT_FALSE(f.store.HasKey(SettingsKeys::SuitValue));
}

TEST_F(SortButtonTest, SpanishCaptionsAndTheStoredOrderAtStart) {
    f.store.SetInt(SettingsKeys::RankValue, 0);
    f.store.SetInt(SettingsKeys::SuitValue, 1);
    Start("es");
    EXPECT_EQ(m().RowOrder(), HandOrder::Kind::Suit);
    EXPECT_EQ(Caption(), "⇅ Palo");
    Press();
    EXPECT_EQ(Caption(), "⇅ Libre");
    Press();
    EXPECT_EQ(Caption(), "⇅ Número");
    EXPECT_EQ(f.store.GetInt(SettingsKeys::SuitValue, 0), 1);
}

}  // namespace
