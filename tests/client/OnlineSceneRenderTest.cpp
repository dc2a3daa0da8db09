// The online scene drawn by the real SDL backend off-screen: the lobby, the table during play,
// the opponent's knock and the round's summary after the player laid a card off, in both
// languages. The pictures are written to the build folder (client-shots/) so
// the look can be checked by eye; the test checks that they were drawn and differ.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>

#include "ClientHarness.h"
#include "backends/sdl/SdlBackend.h"
#include "engine/Engine.h"
#include "table/TableScript.h"

namespace fs = std::filesystem;

namespace {

std::unique_ptr<SdlBackend> MakeBackend() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SdlBackendSettings settings;
    settings.window.width = 1136;
    settings.window.height = 640;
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

std::uintmax_t Shoot(SdlBackend& backend, Engine& engine, const fs::path& file) {
    backend.CaptureNextFrame(file);
    engine.Frame(1.0f / 60.0f);
    EXPECT_TRUE(backend.CaptureDone()) << backend.CaptureError();
    return fs::exists(file) ? fs::file_size(file) : 0;
}

}  // namespace

class OnlineSceneRenderTest : public ::testing::TestWithParam<const char*> {};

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
    frames(3);
    GameClient* client = engine.CurrentScene()->Find("GameClient")->GetBehaviour<GameClient>();
    ASSERT_EQ(client->State(), GameClient::GameState::FindMatch);
    auto shot = [&](const char* what) { return dir / (std::string(what) + "-" + lang + ".png"); };
    const auto lobby = Shoot(*backend, engine, shot("lobby"));

    const std::vector<std::string> rival = {"4B", "5B", "6B", "7E", "7C", "7O", "2E"};
    std::vector<std::string> front = {"3B", "1O", "9E", "11E", "12C", "5C", "8O"};
    front.insert(front.end(), rival.begin(), rival.end());
    front.insert(front.end(), {"12E", "12O", "1C"});
    NetDataWriter w;
    w.PutInt(static_cast<std::int32_t>(NetworkTags::GameSetup));
    w.PutBool(false);
    (void)w.PutStringArray(ClientHarness::Order(front));
    w.PutInt(258);
    (void)w.PutString("Lucía");
    host->Send(server.peers.back(), w.Data());
    for (int i = 0; i < 2000 && (client->State() != GameClient::GameState::Playing ||
                                 client->CheckAnimations());
         ++i) {
        frames(1);
    }
    // The player draws: eight cards, the countdown running.
    client->HandleInputDeck();
    client->AutoSortHandPlayer();
    frames(40);
    const auto table = Shoot(*backend, engine, shot("table"));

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
    host->Send(server.peers.back(), close.Data());
    frames(90);
    ASSERT_EQ(client->State(), GameClient::GameState::LayOff);
    const auto knock = Shoot(*backend, engine, shot("knock"));

    // 3B goes onto the opponent's run of bastos.
    TableScript::SetTouchCard(
        *client, GameClient::GetCardObjectInList("3B", client->PlayerHand().handPlayer));
    client->HandleInputPlayerHand();
    ASSERT_EQ(client->RivalHand().handPlayer.size(), 8u);
    frames(30);
    client->ContinueClick();
    NetDataWriter finish;
    finish.PutInt(static_cast<std::int32_t>(NetworkTags::FinishLayoffCard));
    host->Send(server.peers.back(), finish.Data());
    NetDataWriter round;
    round.PutInt(static_cast<std::int32_t>(NetworkTags::RoundEnd));
    round.PutInt(0);
    round.PutBool(false);
    round.PutInt(43);
    round.PutInt(0);
    round.PutInt(43);
    round.PutInt(0);
    (void)round.PutStringArray(GameClient::GetArrayCardIds(client->RivalHand().handPlayer));
    host->Send(server.peers.back(), round.Data());
    frames(90);
    ASSERT_EQ(client->State(), GameClient::GameState::RoundEnd);
    const auto roundEnd = Shoot(*backend, engine, shot("roundend"));

    EXPECT_GT(roundEnd, 10000u);
    EXPECT_GT(lobby, 10000u);
    EXPECT_GT(table, 10000u);
    EXPECT_GT(knock, 10000u);
    EXPECT_NE(lobby, table);
    EXPECT_NE(table, knock);
}

INSTANTIATE_TEST_SUITE_P(Languages, OnlineSceneRenderTest, ::testing::Values("es", "en"));
