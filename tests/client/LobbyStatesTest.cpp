/*
 * Runs the real client in a headless scene and checks what the player sees around a match:
 * captions, searching, cancelling, the name alert and the game-over picture. A test presses a
 * button or calls the client, steps the harness so that packets and animations advance, then reads
 * the client's state, the server's peers and the scene objects. The tests also play the server's
 * part by sending tags to the client. Loops over languages or outcomes build a new harness on each
 * pass, so nothing carries over from one to the next.
 */
#include <tuple>

#include "ClientHarness.h"

using GS = GameClient::GameState;

namespace {

// Drawing order of an object: its layer, then its order within the layer.
std::tuple<int, int> DrawOrder(const GameObject& o) {
    // Tuples compare from the left, so the layer decides first and the order counts only within
    // one layer: (2, 0) is in front of (1, 50).
    return {static_cast<int>(o.sortingLayer), o.sortingOrder};
}

}  // namespace

// Reads the captions straight after construction, with no step: the harness is expected to hand
// over a lobby that is already connected and translated.
TEST(LobbyStatesTest, LobbyCaptionsInBothLanguages) {
    struct Case {
        const char* object;
        const char* english;
        const char* spanish;
    };
    const Case cases[] = {
        {"nameLabel", "Name", "Nombre"},
        {"findMatchButton", "Find match", "Buscar partida"},
        {"connectButton", "Connect", "Conectar"},
        {"cancelButton", "Cancel", "Cancelar"},
        {"playerNameLabel", "Player", "Jugador"},
    };
    for (const char* lang : {"en", "es"}) {
        ClientHarness h(lang);
        const bool es = std::string(lang) == "es";
        for (const Case& c : cases) {
            // The language goes into the failure message because the same line runs for both.
            EXPECT_EQ(h.driver.TextOf(c.object), es ? c.spanish : c.english) << lang;
        }
        EXPECT_EQ(h.driver.TextOf("netStatusText"), es ? "Conectado" : "Connected");
        // The opponent's badge is a person's, not the computer's.
        const GameObject* badge = h.driver.Find("CpuIcon");
        ASSERT_NE(badge, nullptr);
        // Without this check, a missing badge picture and a failed load would both be null and the
        // comparison below would pass.
        ASSERT_NE(badge->sprite, nullptr);
        EXPECT_EQ(badge->sprite,
                  h.driver.Find("GameClient")->GetScene().LoadSprite("Images/RivalIcon"));
    }
}

// Checks the search in two halves, before and after the server's answer, because the status text
// must not depend on that answer arriving.
TEST(LobbyStatesTest, SearchingShowsItsStateAndCancel) {
    for (const char* lang : {"en", "es"}) {
        ClientHarness h(lang);
        EXPECT_FALSE(h.driver.IsVisible("cancelButton"));
        ASSERT_TRUE(h.driver.Click("findMatchButton"));
        h.Step();
        ASSERT_EQ(h.client->State(), GS::waitingMatch);
        const char* looking =
            std::string(lang) == "es" ? "Buscando un rival" : "Looking for an opponent";
        // Shown at once, before the server's answer, and kept after it.
        EXPECT_TRUE(h.driver.IsVisible("netStatusText"));
        EXPECT_EQ(h.driver.TextOf("netStatusText"), looking);
        EXPECT_TRUE(h.driver.IsVisible("cancelButton"));
        // The test answers for the server: the tag the client sends to queue comes back as the
        // confirmation.
        h.SendTag(NetworkTags::Player_Ready);
        h.Step();
        EXPECT_EQ(h.driver.TextOf("netStatusText"), looking);
        EXPECT_TRUE(h.driver.IsVisible("softSpikes"));
        EXPECT_FALSE(h.driver.IsVisible("findMatchButton"));
    }
}

// Cancelling drops the connection and opens another, so the proof lies in the peer's id and not in
// the number of peers.
TEST(LobbyStatesTest, CancelWhileSearchingLeavesTheQueueAndReturnsToTheLobby) {
    ClientHarness h;
    ASSERT_TRUE(h.driver.Click("findMatchButton"));
    h.Step();
    h.SendTag(NetworkTags::Player_Ready);
    h.Step();
    ASSERT_EQ(h.server.peers.size(), 1u);
    // Copied before cancelling, since the list holds one peer both before and after and only the
    // id tells them apart.
    const NetPeerId searching = h.server.peers.back();

    ASSERT_TRUE(h.driver.Click("cancelButton"));
    // Leaving and reconnecting may take several steps; the limit of 60 makes a lost reconnection
    // fail instead of looping on.
    ASSERT_TRUE(h.StepUntil([&] { return h.client->State() == GS::FindMatch; }, 60));
    // The server saw the searching peer leave; the player is back on a fresh connection.
    ASSERT_EQ(h.server.peers.size(), 1u);
    EXPECT_NE(h.server.peers.back(), searching);
    EXPECT_TRUE(h.client->Connected());
    EXPECT_FALSE(h.driver.IsVisible("softSpikes"));
    EXPECT_FALSE(h.driver.IsVisible("cancelButton"));
    EXPECT_TRUE(h.driver.IsVisible("findMatchButton"));
    EXPECT_EQ(h.driver.TextOf("netStatusText"), "Connected");
    // The single message is the one from the search. A second would mean the client queued itself
    // again after reconnecting.
    EXPECT_EQ(h.server.Count(NetworkTags::Player_Ready), 1);
}

// Starts from a connected client, so the new attempt and the old connection must both be gone at
// the end: the server is left with no peers.
TEST(LobbyStatesTest, CancelWhileConnectingStopsTheAttempt) {
    ClientHarness h;
    ASSERT_EQ(h.server.peers.size(), 1u);
    // The loopback answers within the next poll: cancel before it.
    h.client->ConnectToServer();
    ASSERT_EQ(h.client->State(), GS::Connecting);
    EXPECT_EQ(h.driver.TextOf("netStatusText"), "Connecting");
    // Called with no step since ConnectToServer, so the attempt is still pending when it is
    // cancelled.
    h.client->CancelClick();
    // Ten steps give a late answer time to arrive; it must not bring the client back from
    // Disconnected.
    h.Step(ClientHarness::kDt, 10);
    EXPECT_EQ(h.client->State(), GS::Disconnected);
    EXPECT_FALSE(h.client->Connected());
    EXPECT_TRUE(h.server.peers.empty());
    EXPECT_EQ(h.driver.TextOf("netStatusText"), "Connection cancelled.");
    EXPECT_FALSE(h.driver.IsVisible("softSpikes"));
    EXPECT_FALSE(h.driver.IsVisible("cancelButton"));
    EXPECT_TRUE(h.driver.IsVisible("connectButton"));

    // The connect button starts a new attempt.
    ASSERT_TRUE(h.driver.Click("connectButton"));
    ASSERT_TRUE(h.StepUntil([&] { return h.client->State() == GS::FindMatch; }, 60));
    EXPECT_EQ(h.server.peers.size(), 1u);
}

// Covers both the alert's place in the drawing order and its life of about three seconds.
TEST(LobbyStatesTest, InvalidNameAlertIsDrawnInFrontOfTheLobby) {
    ClientHarness h;
    h.driver.SetText("inputField", "Ana_1");
    ASSERT_TRUE(h.driver.Click("findMatchButton"));
    h.Step();
    GameObject* alert = h.driver.Find("alertMsg");
    ASSERT_TRUE(alert->visible);
    for (const char* control : {"inputField", "nameLabel", "findMatchButton", "netStatusText"}) {
        // Strictly greater, because a tie in layer and order would not show that the alert is in
        // front.
        EXPECT_GT(DrawOrder(*alert), DrawOrder(*h.driver.Find(control))) << control;
    }
    h.Step(2.5f);
    EXPECT_TRUE(alert->visible);
    EXPECT_EQ(h.driver.TextOf("alertMsg"), "Invalid name");
    // Visible after 2.5 s and gone after 3.1 s, which brackets the moment the alert closes.
    h.Step(0.6f);
    EXPECT_FALSE(alert->visible);
}

// The label is first shown to hold a real, non-empty name; otherwise the empty label at the end
// would prove nothing.
TEST(LobbyStatesTest, TheLastOpponentsNameLeavesWithTheMatch) {
    ClientHarness h;
    h.StartMatch(true, ClientHarness::Order());
    ASSERT_EQ(h.driver.TextOf("rivalNameLabel"), h.client->OpponentName());
    ASSERT_FALSE(h.client->OpponentName().empty());
    h.SendTag(NetworkTags::On_Player_Disconnected);
    h.Step();
    for (int press = 0; press < 2; ++press) {  // the game-over, then the online record
        // The button has to be waited for on both rounds, as each screen offers it in its own
        // time.
        ASSERT_TRUE(h.StepUntil([&] { return h.driver.IsVisible("continueButton"); }));
        h.driver.Click("continueButton");
        h.Step();
    }
    ASSERT_EQ(h.client->State(), GS::FindMatch);
    EXPECT_EQ(h.driver.TextOf("rivalNameLabel"), "");
}

// Each row is a way for the match to end in one language. The trophy is expected for losses as
// well as wins.
TEST(LobbyStatesTest, GameOverIsTheRibbonAndPictureOfTheMatchAgainstTheComputer) {
    struct Case {
        NetworkTags news;  // the opponent left (a win), or the player's own time ran out
        const char* lang;
        const char* status;
        const char* result;
        bool trophy;
    };
    const Case cases[] = {
        {NetworkTags::On_Player_Disconnected, "en", "Your opponent has left the match.", "YOU WIN",
         true},
        {NetworkTags::On_Player_Disconnected, "es", "Tu rival ha abandonado la partida.",
         "HAS GANADO", true},
        {NetworkTags::TimeExceeded, "en", "Time expired.", "YOU LOST", true},
        {NetworkTags::TimeExceeded, "es", "Se agotó el tiempo", "HAS PERDIDO", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.result);
        ClientHarness h(c.lang);
        h.StartMatch(false, ClientHarness::Order());
        // No TimeExceeded packet is sent here: the tag only selects this branch, and 61 steps of
        // one second outlast the player's clock.
        if (c.news == NetworkTags::TimeExceeded) {
            h.Step(1.0f, 61);  // the player's own clock runs out
        } else {
            h.SendTag(c.news);
            h.Step();
        }
        ASSERT_EQ(h.client->State(), GS::GameOver);
        EXPECT_EQ(h.driver.TextOf("netStatusText"), c.status);
        EXPECT_EQ(h.driver.TextOf("localizedStringWin"), c.result);
        EXPECT_EQ(h.driver.IsVisible("trophy"), c.trophy);
        const GameObject* ribbon = h.driver.Find("localizedStringWin");
        // Keeps two null sprites from passing as equal below.
        ASSERT_NE(ribbon->sprite, nullptr);
        EXPECT_EQ(ribbon->sprite,
                  h.driver.Find("GameClient")->GetScene().LoadSprite("Images/Banner"));
    }
}
