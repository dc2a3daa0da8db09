// The lobby with the lasting player's record and the leaderboard panel, drawn by the real SDL
// backend off-screen in both languages and two window shapes. The pictures are written to the
// build folder (client-shots/) for the eye; the test checks that they were drawn and differ.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ClientHarness.h"
#include "backends/sdl/SdlBackend.h"
#include "engine/Engine.h"

namespace fs = std::filesystem;

namespace {

// Returns null when the backend cannot be created, after recording the reason. ADD_FAILURE is used
// because gtest's ASSERT macros cannot stand in a function that returns a value, so the caller has
// to check the pointer itself.
std::unique_ptr<SdlBackend> MakeBackend(int width, int height) {
    // Has to be set before SDL starts its video part, which would otherwise look for a real
    // display. The last argument replaces a value already in the environment.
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

// Draws one frame into `file` and returns its size in bytes. The capture is requested before the
// frame is run, since it is that frame that gets written. A missing file counts as 0, which then
// fails the size checks of the test.
std::uintmax_t Shoot(SdlBackend& backend, Engine& engine, const fs::path& file) {
    backend.CaptureNextFrame(file);
    engine.Frame(1.0f / 60.0f);
    EXPECT_TRUE(backend.CaptureDone()) << backend.CaptureError();
    return fs::exists(file) ? fs::file_size(file) : 0;
}

void Put(NetDataWriter& w, NetworkTags tag) {
    w.PutInt(static_cast<std::int32_t>(tag));
}

}  // namespace

TEST(RecordsRenderTest, TheLobbysRecordAndTheLeaderboardAreDrawn) {
    struct Shape {
        int width;
        int height;
    };
    for (const char* lang : {"en", "es"}) {
        // One wide window (about 1.78 to 1) and one of 4 to 3, so that the layout is drawn at both
        // proportions.
        for (const Shape shape : {Shape{1136, 640}, Shape{1440, 1080}}) {
            SCOPED_TRACE(std::string(lang) + " " + std::to_string(shape.width));
            auto backend = MakeBackend(shape.width, shape.height);
            ASSERT_TRUE(backend);
            const fs::path dir = fs::path(TOLVENA_BINARY_DIR) / "client-shots";
            fs::create_directories(dir);

            // Language and name are stored before the scene is loaded, so they are in place when
            // the client starts.
            MemoryPreferenceStore store;
            store.SetString(SettingsKeys::Lang, lang);
            store.SetString(SettingsKeys::PlayerName, "Lucía");
            SeededRandom random(3);
            DeploymentConfig deployment;
            deployment.connectionKey = ClientHarness::kKey;
            LoopbackNetwork net;
            auto host = net.CreateHost();
            ASSERT_TRUE(host->Start(ClientHarness::ServerSettings()));
            FakeServer server;

            Engine engine(*backend);
            GameClient::Services services;
            services.store = &store;
            services.deployment = &deployment;
            services.random = &random;
            // The lambda holds `net` by reference. `net` is declared before `engine`, so it is
            // destroyed after it and outlives the client.
            services.makeEndpoint = [&net] { return net.CreateClient(); };
            RegisterMultiplayerScene(engine.Registry(), services);
            engine.LoadScene("MultiplayerScene");
            // The host is polled before each frame and once more after the last, so that what the
            // client sent in the last frame has also reached the server.
            auto frames = [&](int n) {
                for (int i = 0; i < n; ++i) {
                    host->Poll(server, 0);
                    engine.Frame(1.0f / 60.0f);
                }
                host->Poll(server, 0);
            };
            // The client needs these frames to connect; before that `server.peers` has no peer for
            // `send` to address.
            frames(3);
            auto send = [&](const NetDataWriter& w) { host->Send(server.peers.back(), w.Data()); };
            NetDataWriter hello;
            Put(hello, NetworkTags::Hello);
            hello.PutInt(2);
            (void)hello.PutString("Tolvena");
            send(hello);
            NetDataWriter identity;
            Put(identity, NetworkTags::Identity);
            (void)identity.PutString("");
            // Rating, deviation, matches and wins, in the order IdentityAnswer writes them.
            for (int v : {1523, 87, 14, 9}) {
                identity.PutInt(v);
            }
            send(identity);
            NetDataWriter last;
            Put(last, NetworkTags::LastMatches);
            // Newest first, with ratings that agree with the results: the win over Ana María lifts
            // 1508 to 1523, the loss to Luis takes 1519 down to 1508. The top row matches the 1523
            // of the identity. Together the rows show all five endings, a negative total, accented
            // letters and a long name.
            const struct {
                const char* rival;
                bool won;
                MatchEnd how;
                int own, other, after;
            } played[] = {{"Ana María", true, MatchEnd::Points, 45, 102, 1523},
                          {"Luis", false, MatchEnd::Time, 30, 12, 1508},
                          {"Maximiliano Fernández", true, MatchEnd::Departure, 8, 20, 1519},
                          {"Carmen", true, MatchEnd::Points, -101, 60, 1502},
                          {"Íñigo", false, MatchEnd::Violation, 0, 0, 1486},
                          {"Paula", true, MatchEnd::Concession, 64, 77, 1499},
                          {"Jorge", false, MatchEnd::Points, 104, 51, 1481}};
            last.PutInt(static_cast<std::int32_t>(std::size(played)));
            for (const auto& m : played) {
                (void)last.PutString(m.rival);
                last.PutBool(m.won);
                last.PutInt(static_cast<std::int32_t>(m.how));
                last.PutInt(m.own);
                last.PutInt(m.other);
                last.PutInt(m.after);
            }
            send(last);
            frames(5);
            GameClient* client =
                engine.CurrentScene()->Find("GameClient")->GetBehaviour<GameClient>();
            ASSERT_EQ(client->State(), GameClient::GameState::FindMatch);
            ASSERT_TRUE(client->KnownRating().has_value());
            const std::string suffix = std::string(lang) + "-" + std::to_string(shape.width);
            const auto lobby = Shoot(*backend, engine, dir / ("records-lobby-" + suffix + ".png"));

            // Opens the panel first; the answer below then fills it.
            client->LeaderboardClick();
            NetDataWriter board;
            Put(board, NetworkTags::Leaderboard);
            board.PutInt(20);
            const char* names[] = {"Valentina",   "Hugo",   "Martina", "Mateo",
                                   "Lucía Gómez", "Leo",    "Sofía",   "Daniel",
                                   "Julia",       "Pablo",  "Alba",    "Álvaro",
                                   "Noa",         "Adrián", "Emma",    "Manuel",
                                   "Carla",       "Marcos", "Vera",    "Maximiliano Fernández"};
            for (int i = 0; i < 20; ++i) {
                (void)board.PutString(names[i]);
                // Falls by 17 a row, except that row 3 gets 17 back: 1912 - 51 + 17 = 1878, the
                // same as row 2 (1912 - 34). The picture thus includes two players with equal
                // ratings.
                board.PutInt(1912 - 17 * i + (i == 3 ? 17 : 0));
                board.PutInt(48 + 3 * i);
                board.PutInt(96 - 4 * i);
            }
            // The own place lies below the twenty rows listed, so the panel has to tell it apart
            // from them.
            board.PutInt(37);
            board.PutInt(1523);
            send(board);
            frames(3);
            ASSERT_TRUE(client->Records().BoardOpen());
            const auto panel = Shoot(*backend, engine, dir / ("records-board-" + suffix + ".png"));

            // Sizes are compared, not pixels. Two files of unequal size are certain to differ,
            // which is enough to show that the panel changed the picture.
            EXPECT_GT(lobby, 10000u);
            EXPECT_GT(panel, 10000u);
            EXPECT_NE(lobby, panel);
        }
    }
}
