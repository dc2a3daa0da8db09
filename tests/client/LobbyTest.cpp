/*
 * Checks the lobby from the name rule up to the connection: which names are accepted, what bytes
 * leave for the server, what is stored, and what the player is told when a name, a key or an
 * endpoint fails. Most tests type into the name field, press a button, step once to let the
 * loopback deliver, and compare the scene with what the server received. Refusals are checked from
 * both sides: the player sees a message, and the server and the store see nothing. The tests that
 * need an absent or differently keyed server start the harness without one and bring it up later
 * if needed.
 */
#include "ClientHarness.h"
#include "protocol/OnlineNameRule.h"

using GS = GameClient::GameState;

namespace {

struct NameCase {
    const char* name;
    bool forbidden;
};

}  // namespace

// The rule is called directly on UTF-8 text, so the table includes multi-byte letters and
// malformed bytes. An empty name contains no forbidden character and passes here; the lobby
// refuses it separately with its own alert.
TEST(OnlineNameRuleTest, AllowsOnlyLettersSpaceAndTheSpanishLetters) {
    const NameCase cases[] = {
        {"Jugador", false},
        {"Ana María", false},
        {"ÁÉÍÓÚ áéíóú Ññ Üü", false},
        {"", false},
        {"Ana_1", true},
        {"Ana1", true},
        {"Ana-María", true},
        {"Ç", true},   // a two-byte letter outside the set
        {"àè", true},  // grave accents are not in the set
        {"Ana\tB", true},
        {"\xC3", true},          // a broken sequence
        {"\xE2\x82\xAC", true},  // euro sign, three bytes
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(OnlineNameRule::HasForbiddenCharacter(c.name), c.forbidden) << c.name;
    }
}

// No step is taken: the harness has finished connecting by the time its constructor returns.
TEST(LobbyTest, ConnectsAndShowsTheLobby) {
    ClientHarness h;
    EXPECT_EQ(h.client->State(), GS::FindMatch);
    EXPECT_TRUE(h.client->Connected());
    EXPECT_EQ(h.driver.TextOf("netStatusText"), "Connected");
    EXPECT_TRUE(h.driver.IsVisible("inputField"));
    EXPECT_TRUE(h.driver.IsVisible("findMatchButton"));
    EXPECT_FALSE(h.driver.IsVisible("connectButton"));
    EXPECT_EQ(h.driver.TextOf("inputField"), "Player");
}

TEST(LobbyTest, TheDefaultNameFollowsTheLanguage) {
    ClientHarness spanish("es");
    EXPECT_EQ(spanish.driver.TextOf("inputField"), "Jugador");
}

// One press must do three things: send the name, store it and move the client to waitingMatch.
TEST(LobbyTest, AcceptedNameIsSentStoredAndQueued) {
    ClientHarness h;
    ASSERT_TRUE(h.driver.SetText("inputField", "Ana María"));
    ASSERT_TRUE(h.driver.Click("findMatchButton"));
    h.Step();
    EXPECT_EQ(h.client->State(), GS::waitingMatch);
    ASSERT_EQ(h.server.Count(NetworkTags::Player_Ready), 1);
    EXPECT_EQ(h.server.LastText(NetworkTags::Player_Ready), "Ana María");
    EXPECT_EQ(h.store.GetString(SettingsKeys::PlayerName, ""), "Ana María");
    // Zero pending writes shows that the name was saved, not merely set in the store's memory.
    EXPECT_EQ(h.store.UnsavedWriteCount(), 0);

    h.SendTag(NetworkTags::Player_Ready);
    h.Step();
    EXPECT_TRUE(h.driver.IsVisible("softSpikes"));
    EXPECT_EQ(h.driver.TextOf("netStatusText"), "Looking for an opponent");
}

// Compares the whole packet byte by byte, since a wrong encoding could still look right once
// decoded by the same code.
TEST(LobbyTest, NameWithEnyeTravelsAsUtf8) {
    ClientHarness h;
    h.driver.SetText("inputField", "Íñigo");
    h.driver.Click("findMatchButton");
    h.Step();
    const auto sent = h.server.WithTag(NetworkTags::Player_Ready);
    ASSERT_EQ(sent.size(), 1u);
    // Four bytes hold the tag, 3, lowest byte first, and two hold the length. The name has five
    // letters but seven UTF-8 bytes, and the length is written as 8, one more than the byte count.
    const std::vector<std::uint8_t> expected = {0x03, 0x00, 0x00, 0x00, 0x08, 0x00, 0xC3,
                                                0x8D, 0xC3, 0xB1, 0x69, 0x67, 0x6F};
    EXPECT_EQ(sent[0], expected);
}

// Covers two reasons for refusal, a forbidden character and an empty field, each with its own
// alert in both languages.
TEST(LobbyTest, RefusedNamesShowAnAlertAndNeverLeave) {
    struct Case {
        const char* lang;
        const char* name;
        const char* alert;
    };
    const Case cases[] = {
        {"en", "Ana_1", "Invalid name"},
        {"es", "Ana_1", "Nombre inválido"},
        {"en", "", "Put a name"},
        {"es", "", "Pon un nombre"},
    };
    for (const Case& c : cases) {
        ClientHarness h(c.lang);
        h.driver.SetText("inputField", c.name);
        h.driver.Click("findMatchButton");
        h.Step();
        EXPECT_TRUE(h.driver.IsVisible("alertMsg")) << c.name;
        EXPECT_EQ(h.driver.TextOf("alertMsg"), c.alert);
        EXPECT_EQ(h.server.Count(NetworkTags::Player_Ready), 0);
        EXPECT_EQ(h.client->State(), GS::FindMatch);
        // "unset" is the fallback for an absent key, so getting it back proves the refused name
        // was not stored.
        EXPECT_EQ(h.store.GetString(SettingsKeys::PlayerName, "unset"), "unset");
    }
}

TEST(LobbyTest, DoublePressWithAnEmptyNameShowsOneAlert) {
    ClientHarness h;
    h.driver.SetText("inputField", "");
    h.driver.Click("findMatchButton");
    h.Step(0.5f);
    GameObject* alert = h.driver.Find("alertMsg");
    // A copy taken before the second press. No time passes between the two, so exact equality is
    // expected; a restarted animation would have reset the scale.
    const Vec3 grown = alert->scale;
    h.driver.Click("findMatchButton");
    // The second press started nothing: one tween, and the banner goes on growing.
    EXPECT_EQ(alert->TweenCount(), 1);
    EXPECT_EQ(alert->scale.x, grown.x);
    // A lobby alert stays three seconds.
    h.Step(2.0f);
    EXPECT_TRUE(alert->visible);
    // Counted from the first press, 0.5 + 2.0 + 0.51 = 3.01 s. If the second press had restarted
    // the three seconds, the alert would last until 3.5 s and still be visible here.
    h.Step(0.51f);
    EXPECT_FALSE(alert->visible);
}

// The colour follows the text at once, with no step and no press, and goes back to black when the
// text is valid again.
TEST(LobbyTest, NameFieldTurnsRedOnAForbiddenCharacter) {
    ClientHarness h;
    InputField& field = h.driver.Find("inputField")->GetInputField();
    h.driver.SetText("inputField", "Ana 1");
    EXPECT_EQ(field.textColor, Color::Red());
    h.driver.SetText("inputField", "Ana");
    EXPECT_EQ(field.textColor, Color::Black());
}

// The default name is valid, so the missing connection is the only thing that can stop it: the
// client logs a message and raises no alert.
TEST(LobbyTest, ValidNameWhileNotConnectedSendsNothing) {
    ClientHarness h("en", /*startServer=*/false);
    EXPECT_EQ(h.client->State(), GS::Disconnected);
    EXPECT_TRUE(h.driver.IsVisible("connectButton"));
    EXPECT_EQ(h.driver.TextOf("netStatusText"), "No server answered.");
    // Must exist before the call below, whose message it catches.
    LogCapture log;
    h.client->PlayerIsReady();
    EXPECT_TRUE(log.Has("No estás conectado"));
    EXPECT_FALSE(h.driver.IsVisible("alertMsg"));
    EXPECT_EQ(h.client->State(), GS::Disconnected);
}

// The press alone moves the client to Connecting; the loopback's answer needs one step.
TEST(LobbyTest, ConnectButtonRetriesOnceTheServerIsUp) {
    ClientHarness h("en", /*startServer=*/false);
    ASSERT_TRUE(h.StartServer());
    ASSERT_TRUE(h.driver.Click("connectButton"));
    EXPECT_EQ(h.client->State(), GS::Connecting);
    EXPECT_EQ(h.driver.TextOf("netStatusText"), "Connecting");
    h.Step();
    EXPECT_EQ(h.client->State(), GS::FindMatch);
}

// The server is up but expects another key, so the refusal must read differently from the case
// where no server answers.
TEST(LobbyTest, WrongKeyIsRefusedAndSaidSo) {
    ClientHarness h("es", false);
    HostSettings settings;
    settings.key = "otra clave";
    ASSERT_TRUE(h.StartServer(settings));
    h.driver.Click("connectButton");
    h.Step();
    EXPECT_EQ(h.client->State(), GS::Disconnected);
    EXPECT_EQ(h.driver.TextOf("netStatusText"), "Versión o clave incorrecta");
    EXPECT_TRUE(h.driver.IsVisible("connectButton"));
}

// Builds the scene by hand, without the harness, to supply its own endpoint factory.
TEST(LobbyTest, EndpointThatFailsToStartIsReported) {
    // The services hold the addresses of the store and the random source. Declared before the
    // driver, they are destroyed after it and outlive the scene.
    MemoryPreferenceStore store;
    SeededRandom random(1);
    HeadlessDriver driver;
    GameClient::Services services;
    services.store = &store;
    services.random = &random;
    // An empty pointer stands for an endpoint that could not be created.
    services.makeEndpoint = [] { return std::unique_ptr<NetworkEndpoint>(); };
    services.protocol = 1;
    RegisterMultiplayerScene(driver.Registry(), services);
    driver.LoadScene("MultiplayerScene");
    driver.Step();
    EXPECT_EQ(driver.TextOf("netStatusText"), "Could not start net manager!");
    EXPECT_TRUE(driver.IsVisible("connectButton"));
}

// Each packet must be dropped quietly: the client stays in the lobby and sends nothing back.
TEST(LobbyTest, IgnoresShortUnknownAndUnhandledPackets) {
    ClientHarness h;
    // The first two are shorter than the four-byte tag, one empty and one of three bytes. The
    // others have a full tag that means nothing in the lobby.
    const std::vector<std::vector<std::uint8_t>> packets = {
        {},
        {0x07, 0x00, 0x00},
        {0x11, 0x00, 0x00, 0x00, 0xFF, 0xFF},  // RoundEnd with nothing on the table
        {0x15, 0x00, 0x00, 0x00, 0x01},        // InfoServer
        {0x63, 0x00, 0x00, 0x00},              // beyond the known tags
        {0xFF, 0xFF, 0xFF, 0xFF},
    };
    for (const auto& p : packets) {
        h.host->Send(h.server.peers.back(), p);
    }
    // Several steps, so that a delayed reaction to the packets would show too.
    h.Step(ClientHarness::kDt, 3);
    EXPECT_EQ(h.client->State(), GS::FindMatch);
    EXPECT_EQ(h.server.received.size(), 0u);
}
