// The online scene drawn by the real SDL backend off-screen: the lobby, the table during play,
// the opponent's knock and the round's summary after the player laid a card off, in both
// languages; the lobby with the lasting player's record and the leaderboard. The pictures are
// written to the build folder (client-shots/) so the look can be checked by eye; the tests check
// that they were drawn and differ.
#include <gtest/gtest.h>
#include "RecordsMessages.h"

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>

#include "ClientHarness.h"
#include "backends/sdl/SdlBackend.h"
#include "engine/Engine.h"
#include "table/TableScript.h"

namespace fs = std::filesystem;

namespace {

// The dummy video driver needs no display and must be set before SDL starts. On failure the reason
// is reported and null returned, so callers have to check the result before using it.
std::unique_ptr<SdlBackend> MakeBackend(int width = 1136, int height = 640) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SdlBackendSettings settings;
    settings.window.width = width;
    settings.window.height = height;
    settings.window.offscreen = true;
    settings.assetDir = TOLVENA_SOURCE_DIR "/assets";
    settings.audio = false;
    std::string error;
    auto backend = SdlBackend::Create(settings, error);
    if (!backend) {
        ADD_FAILURE() << "off-screen backend: " << error;
    }
    return backend;
}

// The capture is requested first and filled by the next frame. The result is the file's size, or 0
// if no file was written, which then fails the size checks of the callers. The scripted server is
// not polled during this frame.
std::uintmax_t Shoot(SdlBackend& backend, Engine& engine, const fs::path& file) {
    backend.CaptureNextFrame(file);
    engine.Frame(1.0f / 60.0f);
    EXPECT_TRUE(backend.CaptureDone()) << backend.CaptureError();
    return fs::exists(file) ? fs::file_size(file) : 0;
}

// The online scene on an off-screen backend, connected to a scripted server.
struct OffscreenScene {
    // A constructor can't use the fatal assertions, so the outcome of starting the host is kept in
    // started for the test to check. The language is stored before the scene is loaded.
    OffscreenScene(SdlBackend& backend, const std::string& lang, int protocol)
        : host(net.CreateHost()), engine(backend) {
        store.SetString(SettingsKeys::Lang, lang);
        deployment.connectionKey = ClientHarness::kKey;
        started = host->Start(ClientHarness::ServerSettings());
        GameClient::Services services;
        services.store = &store;
        services.deployment = &deployment;
        services.random = &random;
        // The lambda holds this, so the struct must stay where it was built and not be copied or
        // moved.
        services.makeEndpoint = [this] { return net.CreateClient(); };
        services.protocol = protocol;
        RegisterMultiplayerScene(engine.Registry(), services);
        engine.LoadScene("MultiplayerScene");
    }
    // The server is polled before each frame so that traffic flows both ways, and once more at the
    // end to take in what the last frame sent.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            host->Poll(server, 0);
            engine.Frame(1.0f / 60.0f);
        }
        host->Poll(server, 0);
    }
    // Goes to the newest connection. The client must have connected first, so some frames have to
    // run before the first Send.
    void Send(const NetDataWriter& w) { host->Send(server.peers.back(), w.Data()); }
    GameClient* Client() {
        return engine.CurrentScene()->Find("GameClient")->GetBehaviour<GameClient>();
    }

    // The order of these members matters. net comes before host, which is created from it, and
    // engine comes after the store, random source, configuration and network that the client is
    // given, so it is destroyed while they still exist.
    MemoryPreferenceStore store;
    SeededRandom random{3};
    DeploymentConfig deployment;
    LoopbackNetwork net;
    std::unique_ptr<NetworkHost> host;
    FakeServer server;
    Engine engine;
    bool started = false;
};

}  // namespace

class OnlineSceneRenderTest : public ::testing::TestWithParam<const char*> {};

// Plays one scripted round through the lobby, the draw, the opponent's knock, a card laid off and
// the summary, taking a picture at four of these points. Each stage builds on the state left by
// the one before, so the messages and clicks can't be reordered.
TEST_P(OnlineSceneRenderTest, LobbyTableKnockAndRoundSummaryAreDrawn) {
    const std::string lang = GetParam();
    auto backend = MakeBackend();
    ASSERT_TRUE(backend);
    const fs::path dir = fs::path(TOLVENA_BINARY_DIR) / "client-shots";
    fs::create_directories(dir);

    MemoryPreferenceStore store;
    store.SetString(SettingsKeys::Lang, lang);
    SeededRandom random(3);
    DeploymentConfig deployment;
    deployment.connectionKey = ClientHarness::kKey;
    LoopbackNetwork net;
    auto host = net.CreateHost();
    HostSettings hostSettings;
    hostSettings.key = ClientHarness::kKey;
    ASSERT_TRUE(host->Start(hostSettings));
    FakeServer server;

    // Declared after the store, network and other services it uses, and so destroyed before them.
    Engine engine(*backend);
    GameClient::Services services;
    services.store = &store;
    services.deployment = &deployment;
    services.random = &random;
    services.makeEndpoint = [&net] { return net.CreateClient(); };
    services.protocol = 1;
    RegisterMultiplayerScene(engine.Registry(), services);
    engine.LoadScene("MultiplayerScene");
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            host->Poll(server, 0);
            engine.Frame(1.0f / 60.0f);
        }
        host->Poll(server, 0);
    };
    // Gives the client time to connect; the setup further down is sent to the newest peer and
    // needs one to exist.
    frames(3);
    GameClient* client = engine.CurrentScene()->Find("GameClient")->GetBehaviour<GameClient>();
    ASSERT_EQ(client->State(), GameClient::GameState::FindMatch);
    // Adds the language to the name, for example lobby-es.png, so the two runs don't overwrite
    // each other's pictures.
    auto shot = [&](const char* what) { return dir / (std::string(what) + "-" + lang + ".png"); };
    const auto lobby = Shoot(*backend, engine, shot("lobby"));

    // A run of 4, 5 and 6 of bastos, three sevens and a loose 2E. The run is what the player's 3B
    // can later be laid onto.
    const std::vector<std::string> rival = {"4B", "5B", "6B", "7E", "7C", "7O", "2E"};
    std::vector<std::string> front = {"3B", "1O", "9E", "11E", "12C", "5C", "8O"};
    front.insert(front.end(), rival.begin(), rival.end());
    // Neither side draws 12E. The player draws 12O and throws it back, then the opponent draws 1C
    // and throws it as it closes.
    front.insert(front.end(), {"12E", "12O", "1C"});
    NetDataWriter w;
    // The tag goes first and the fields follow in a fixed order: the flag, the deck, the number
    // and the name. The same layout is written by hand in the upright-window test.
    w.PutInt(static_cast<std::int32_t>(NetworkTags::GameSetup));
    w.PutBool(false);
    (void)w.PutStringArray(ClientHarness::Order(front));
    w.PutInt(258);
    (void)w.PutString("Lucía");
    host->Send(server.peers.back(), w.Data());
    // Reaching Playing is not enough, as cards may still be moving and the draw below needs a
    // table at rest. The limit of 2000 frames keeps a deal that never finishes from hanging the
    // test.
    for (int i = 0; i < 2000 && (client->State() != GameClient::GameState::Playing ||
                                 client->CheckAnimations());
         ++i) {
        frames(1);
    }
    // The player draws: eight cards, the countdown running.
    client->HandleInputDeck();
    client->AutoSortHandPlayer();
    // Lets the drawn card and the sorted hand come to rest before the picture.
    frames(40);
    const auto table = Shoot(*backend, engine, shot("table"));

    // Marks the card as the touched one, which the input handler then acts on; no pointer event is
    // involved.
    TableScript::SetTouchCard(
        *client, GameClient::GetCardObjectInList("12O", client->PlayerHand().handPlayer));
    client->HandleInputPlayerHand();
    frames(30);
    NetDataWriter pick;
    pick.PutInt(static_cast<std::int32_t>(NetworkTags::PickDeckCard));
    (void)pick.PutString("1C");
    host->Send(server.peers.back(), pick.Data());
    NetDataWriter close;
    close.PutInt(static_cast<std::int32_t>(NetworkTags::Close));
    close.PutInt(0);
    close.PutBool(false);
    (void)close.PutString("1C");
    (void)close.PutStringArray(rival);
    // The draw and the close are both sent before the next frame, so they reach the client
    // together and must be handled in that order.
    host->Send(server.peers.back(), close.Data());
    frames(90);
    ASSERT_EQ(client->State(), GameClient::GameState::LayOff);
    const auto knock = Shoot(*backend, engine, shot("knock"));

    // 3B goes onto the opponent's run of bastos.
    TableScript::SetTouchCard(
        *client, GameClient::GetCardObjectInList("3B", client->PlayerHand().handPlayer));
    client->HandleInputPlayerHand();
    // Seven cards and the 3B make eight. This is checked before further frames run, so the card
    // changes hands at once and not when its movement ends.
    ASSERT_EQ(client->RivalHand().handPlayer.size(), 8u);
    frames(30);
    // The player is done laying off; the server's two messages below then bring the round's
    // summary.
    client->ContinueClick();
    NetDataWriter finish;
    finish.PutInt(static_cast<std::int32_t>(NetworkTags::FinishLayoffCard));
    host->Send(server.peers.back(), finish.Data());
    NetDataWriter round;
    round.PutInt(static_cast<std::int32_t>(NetworkTags::RoundEnd));
    round.PutInt(0);
    round.PutBool(false);
    // The points fit the six cards left after 3B: 1 + 9 + 10 + 10 + 5 + 8 = 43, with 11E and 12C
    // at ten each.
    round.PutInt(43);
    round.PutInt(0);
    round.PutInt(43);
    round.PutInt(0);
    (void)round.PutStringArray(GameClient::GetArrayCardIds(client->RivalHand().handPlayer));
    host->Send(server.peers.back(), round.Data());
    // Time for the messages to arrive and the summary to be drawn in full.
    frames(90);
    ASSERT_EQ(client->State(), GameClient::GameState::RoundEnd);
    const auto roundEnd = Shoot(*backend, engine, shot("roundend"));

    // The sizes in bytes stand for the pictures: a nearly empty one would compress to a small
    // file, and two different sizes prove two different pictures.
    EXPECT_GT(roundEnd, 10000u);
    EXPECT_GT(lobby, 10000u);
    EXPECT_GT(table, 10000u);
    EXPECT_GT(knock, 10000u);
    EXPECT_NE(lobby, table);
    EXPECT_NE(table, knock);
}

// Runs the whole test once for each language the scene is drawn in.
INSTANTIATE_TEST_SUITE_P(Languages, OnlineSceneRenderTest, ::testing::Values("es", "en"));

TEST(OnlineLobbyRenderTest, TheLobbysRecordAndTheLeaderboardAreDrawn) {
    struct Shape {
        int width;
        int height;
    };
    const fs::path dir = fs::path(TOLVENA_BINARY_DIR) / "client-shots";
    fs::create_directories(dir);
    for (const char* lang : {"en", "es"}) {
        // One wide window and one less wide, about 1.78 and 1.6 to 1, since the panels have to fit
        // both.
        for (const Shape shape : {Shape{1136, 640}, Shape{1440, 900}}) {
            SCOPED_TRACE(std::string(lang) + " " + std::to_string(shape.width));
            auto backend = MakeBackend(shape.width, shape.height);
            ASSERT_TRUE(backend);
            // The last argument is the protocol. This test uses 2, the number the server's Hello
            // also carries; the other scenes here use 1 and show no record.
            OffscreenScene scene(*backend, lang, 2);
            ASSERT_TRUE(scene.started);
            // Set before the first frame is run.
            scene.store.SetString(SettingsKeys::PlayerName, "Lucía");
            Engine& engine = scene.engine;
            auto frames = [&scene](int n) { scene.Frames(n); };
            auto send = [&scene](const NetDataWriter& w) { scene.Send(w); };
            frames(3);
            NetDataWriter hello;
            hello.PutInt(static_cast<std::int32_t>(NetworkTags::Hello));
            hello.PutInt(2);
            (void)hello.PutString("Tolvena");
            send(hello);
            send(IdentityAnswer("", 1523, 87, 14, 9));
            // The rows mix wins and losses, different ways for a match to end, a negative score,
            // accents and a long name, to show how the list copes with them.
            send(LastMatchesAnswer(
                {{"Ana María", true, MatchEnd::Points, 45, 102, 1523},
                 {"Luis", false, MatchEnd::Time, 30, 12, 1508},
                 {"Maximiliano Fernández", true, MatchEnd::Departure, 8, 20, 1519},
                 {"Carmen", true, MatchEnd::Points, -101, 60, 1502},
                 {"Íñigo", false, MatchEnd::Violation, 0, 0, 1486},
                 {"Paula", true, MatchEnd::Concession, 64, 77, 1499},
                 {"Jorge", false, MatchEnd::Points, 104, 51, 1481}}));
            frames(5);
            GameClient* client = scene.Client();
            ASSERT_EQ(client->State(), GameClient::GameState::FindMatch);
            // Without a known rating the lobby would be drawn without the record this picture is
            // for.
            ASSERT_TRUE(client->KnownRating().has_value());
            const std::string suffix = std::string(lang) + "-" + std::to_string(shape.width);
            const auto lobby = Shoot(*backend, engine, dir / ("records-lobby-" + suffix + ".png"));

            client->LeaderboardClick();
            // There must be at least twenty names, as the loop below reads that many. Short, long
            // and accented ones are mixed to try the column's width.
            const char* names[] = {"Valentina",   "Hugo",   "Martina", "Mateo",
                                   "Lucía Gómez", "Leo",    "Sofía",   "Daniel",
                                   "Julia",       "Pablo",  "Alba",    "Álvaro",
                                   "Noa",         "Adrián", "Emma",    "Manuel",
                                   "Carla",       "Marcos", "Vera",    "Maximiliano Fernández"};
            std::vector<Ranked> rows;
            for (int i = 0; i < 20; ++i) {
                // Ratings fall by 17 a row, except that the fourth row ties with the third: 1912 -
                // 34 = 1878 and 1912 - 51 + 17 = 1878. The last row has 1589, so the player's 1523
                // lies below the list.
                rows.push_back(
                    {names[i], 1912 - 17 * i + (i == 3 ? 17 : 0), 48 + 3 * i, 96 - 4 * i});
            }
            send(LeaderboardAnswer(rows, 37, 1523));
            frames(3);
            // Makes sure the picture shows the board and not the lobby behind it.
            ASSERT_TRUE(client->Records().BoardOpen());
            const auto panel = Shoot(*backend, engine, dir / ("records-board-" + suffix + ".png"));

            EXPECT_GT(lobby, 10000u);
            EXPECT_GT(panel, 10000u);
            EXPECT_NE(lobby, panel);
        }
    }
}

// The online table on an upright window: the lobby as drawn for the wide table, then the match in
// the tall layout (written as client-shots/tall-table-<lang>.png).
TEST(OnlineTallRenderTest, TheTableOnAnUprightWindowIsDrawnTall) {
    const fs::path dir = fs::path(TOLVENA_BINARY_DIR) / "client-shots";
    fs::create_directories(dir);
    for (const char* lang : {"en", "es"}) {
        SCOPED_TRACE(lang);
        auto backend = MakeBackend(720, 1280);
        ASSERT_TRUE(backend);
        OffscreenScene scene(*backend, lang, 1);
        ASSERT_TRUE(scene.started);
        scene.Frames(3);
        GameClient* client = scene.Client();
        ASSERT_EQ(client->State(), GameClient::GameState::FindMatch);
        // The window is upright, yet the lobby keeps the wide layout; the tall one is expected
        // once the match is on the table.
        EXPECT_FALSE(client->Layout().Tall());
        NetDataWriter w;
        w.PutInt(static_cast<std::int32_t>(NetworkTags::GameSetup));
        w.PutBool(false);
        (void)w.PutStringArray(ClientHarness::Order({"3B", "1O", "9E", "11E", "12C", "5C", "8O",
                                                     "4B", "5B", "6B", "7E", "7C", "7O", "2E"}));
        w.PutInt(258);
        (void)w.PutString("Lucía");
        scene.Send(w);
        for (int i = 0; i < 2000 && (client->State() != GameClient::GameState::Playing ||
                                     client->CheckAnimations());
             ++i) {
            scene.Frames(1);
        }
        // Also catches a deal that never got going within the 2000 frames, provided the layout had
        // not changed by then.
        ASSERT_TRUE(client->Layout().Tall());
        client->HandleInputDeck();
        client->AutoSortHandPlayer();
        // The picture is taken with the player's eight cards settled.
        scene.Frames(40);
        const fs::path file = dir / (std::string("tall-table-") + lang + ".png");
        EXPECT_GT(Shoot(*backend, scene.engine, file), 10000u);
    }
}
