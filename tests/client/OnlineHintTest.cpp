/*
 * Deals a fixed online match up to the player's own turn and checks that hints are absent: the
 * scene has neither the button nor the line, and pressing H changes neither the hand nor the two
 * stored hint counters.
 */
#include "ClientHarness.h"

namespace {

TEST(OnlineHintTest, TheOnlineTableHasNoHint) {
    ClientHarness h;
    h.StartMatch(false, ClientHarness::Order({
                            "1O",
                            "2O",
                            "3O",
                            "5C",
                            "8E",
                            "10B",
                            "12C",  // player
                            "4B",
                            "6B",
                            "7E",
                            "9O",
                            "11C",
                            "2E",
                            "3C",  // opponent
                            "12E",
                            "6O",
                            "7C",
                            "9B",
                        }));
    ASSERT_EQ(h.client->Turn(), GameClient::TurnGame::SinglePlayer);
    h.WaitIdle();
    EXPECT_EQ(h.driver.Find("hintButton"), nullptr);
    EXPECT_EQ(h.driver.Find("hintLine"), nullptr);
    // A copy taken before the key press. The comparison goes element by element, so a hand that
    // was merely reordered would fail too.
    const auto hand = h.client->PlayerHand().handPlayer;
    h.driver.PressKey(Key::H);
    h.Step(ClientHarness::kDt, 3);
    EXPECT_EQ(h.client->PlayerHand().handPlayer, hand);
    EXPECT_EQ(h.store.GetInt(SettingsKeys::HintsUsed, 0), 0);
    EXPECT_EQ(h.store.GetInt(SettingsKeys::HintsUsedMatch, 0), 0);
}

}  // namespace
