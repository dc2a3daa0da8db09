#include "ClientHarness.h"
#include "online/MultiplayerSceneLobbyFit.h"
#include "table/TableLayout.h"

using GS = GameClient::GameState;
using TG = GameClient::TurnGame;
using Row = TableLayout::Row;

namespace {

// This device does not deal: it holds the first seven cards and draws 6O first.
const std::vector<std::string> kOrder =
    ClientHarness::Order({"2B", "4O", "5E", "7B", "9C", "10B", "11O", "1B", "3E", "6C", "8O", "12B",
                          "4E", "1C", "2O", "6O", "8C"});

bool InWindow(const Scene& scene, Vec2 world, Vec2i screen) {
    const Vec2 at = scene.WorldToScreen(world);
    return at.x >= 0 && at.y >= 0 && at.x <= static_cast<float>(screen.x) &&
           at.y <= static_cast<float>(screen.y);
}

// The online table on an upright phone takes the tall layout of the match against the computer;
// the lobby before it has a view of its own.
TEST(TallTableOnlineTest, AMatchOnAnUprightPhoneIsLaidOutTallAndPlayedByTaps) {
    const Vec2i phone{720, 1280};
    ClientHarness h;
    h.driver.Resize(phone);
    h.Step(ClientHarness::kDt, 2);
    EXPECT_FALSE(h.client->Layout().Tall()) << "the lobby";
    const Scene& scene = *h.driver.CurrentScene();
    EXPECT_FLOAT_EQ(scene.MainCameraObject()->position.x, LobbyFit::kViewCentre.x);

    h.StartMatch(false, kOrder);
    ASSERT_TRUE(h.client->Layout().Tall());
    h.Step();
    const TableLayout tall(TableLayout::Shape::Tall);
    EXPECT_FLOAT_EQ(scene.MainCameraObject()->position.x, tall.ViewCentre().x);
    EXPECT_FLOAT_EQ(scene.MainCameraObject()->position.y, tall.ViewCentre().y);
    const CardList& row = h.client->PlayerHand().handPlayer;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const Vec2 slot = tall.Slot(Row::Player, static_cast<int>(i), 7);
        EXPECT_FLOAT_EQ(row[i]->Object()->position.x, slot.x);
        EXPECT_FLOAT_EQ(row[i]->Object()->position.y, slot.y);
    }
    for (const Card* card : h.client->RivalHand().handPlayer) {
        EXPECT_TRUE(InWindow(scene, card->Object()->position.xy(), phone)) << card->CardID;
    }
    EXPECT_TRUE(InWindow(scene, h.client->SortButton()->position.xy(), phone));
    EXPECT_TRUE(InWindow(scene, h.client->Stock().front()->Object()->position.xy(), phone));

    // A draw and a throw by taps where the cards are drawn.
    ASSERT_EQ(h.client->Turn(), TG::SinglePlayer);
    h.PlayerTurn("10B");
    EXPECT_EQ(h.server.LastText(NetworkTags::PickDeckCard), "6O");
    EXPECT_EQ(h.server.LastText(NetworkTags::PlayCard), "10B");
    EXPECT_EQ(h.client->Pile().back()->CardID, "10B");
    EXPECT_EQ(h.client->State(), GS::Playing);
}

// The coin toss that opens a match is shown whole on the tall table; a wide window has it where
// the wide table does.
TEST(TallTableOnlineTest, TheCoinTossOnAnUprightPhoneIsWholeOnTheTallTable) {
    const Vec2i phone{720, 1280};
    ClientHarness h;
    h.driver.Resize(phone);
    h.Step(ClientHarness::kDt, 2);
    h.SendGameSetup(false, kOrder);
    h.Step(ClientHarness::kDt, 2);
    const GameObject* coin = h.driver.Find("coin");
    ASSERT_TRUE(coin->visible);
    ASSERT_TRUE(h.client->Layout().Tall());
    const Scene& scene = *h.driver.CurrentScene();
    const Vec2 half = coin->size * 0.5f;
    for (Vec2 corner : {coin->position.xy() - half, coin->position.xy() + half}) {
        EXPECT_TRUE(InWindow(scene, corner, phone)) << corner.x << "," << corner.y;
    }

    h.driver.Resize({1136, 640});
    h.Step(ClientHarness::kDt, 2);
    ASSERT_TRUE(coin->visible) << "still turning";
    EXPECT_FALSE(h.client->Layout().Tall());
    EXPECT_FLOAT_EQ(coin->position.x, 0.6f);
    EXPECT_FLOAT_EQ(coin->position.y, 0.0f);
}

// With the confirmed discard the chosen card stays chosen and raised on its new slot while the
// window turns, the rest of the row on its slots; a second tap throws it.
TEST(TallTableOnlineTest, TheChosenDiscardStaysRaisedOnItsSlotWhenTheWindowTurns) {
    ClientHarness h("en", true, 1, {}, {}, {SettingsKeys::ConfirmDiscardValue});
    h.StartMatch(false, kOrder);
    h.TapStock();
    ASSERT_TRUE(h.WaitIdle());
    h.Step();
    const CardList& row = h.client->PlayerHand().handPlayer;
    ASSERT_EQ(row.size(), 8u);
    Card* chosen = row[5];
    h.TapCard(chosen);
    h.Step(ClientHarness::kDt, 10);
    ASSERT_EQ(h.client->DiscardChoice(), chosen);
    const float raise = chosen->Object()->position.y - h.client->Layout().Slot(Row::Player, 5, 8).y;
    ASSERT_GT(raise, 0.1f);
    for (Vec2i screen : {Vec2i{720, 1280}, Vec2i{1136, 640}, Vec2i{720, 1280}}) {
        h.driver.Resize(screen);
        h.Step();
        ASSERT_TRUE(h.WaitIdle());
        h.Step(ClientHarness::kDt, 3);
        EXPECT_EQ(h.client->DiscardChoice(), chosen);
        for (int i = 0; i < 8; ++i) {
            const Card* c = row[static_cast<std::size_t>(i)];
            const Vec2 slot = h.client->Layout().Slot(Row::Player, i, 8);
            EXPECT_FLOAT_EQ(c->Object()->position.x, slot.x) << c->CardID;
            EXPECT_NEAR(c->Object()->position.y, slot.y + (c == chosen ? raise : 0.0f), 1e-4f)
                << c->CardID;
        }
        EXPECT_FLOAT_EQ(h.client->DiscardChoiceGlow()->position.x, chosen->Object()->position.x);
    }
    h.TapCard(chosen);
    EXPECT_EQ(h.client->Pile().back(), chosen);
    EXPECT_EQ(h.server.LastText(NetworkTags::PlayCard), chosen->CardID);
}

}  // namespace
