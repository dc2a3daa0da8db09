// Protocol-2 bots against the game server on the in-process network.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ClientHarness.h"
#include "online/MessageJson.h"
#include "platform/LoopbackNetwork.h"
#include "platform/RandomSource.h"
#include "server/GameServer.h"
#include "tools/BotRunner.h"
#include "tools/OnlineBot.h"

using namespace std::chrono_literals;
using GS = GameClient::GameState;

namespace {

constexpr const char* kKey = "clave-p2";

// The server's clock is the bots' clock.
struct Server {
    explicit Server(std::uint64_t seed) : random(seed), host(net.CreateHost()) {
        HostSettings settings;
        settings.key = kKey;
        host->Start(settings);
        GameServerSettings serverSettings;
        server = std::make_unique<GameServer>(*host, serverSettings, random, [this] {
            return GameServer::Clock::time_point() +
                   std::chrono::duration_cast<GameServer::Clock::duration>(
                       std::chrono::duration<double>(now));
        });
    }
    void Pump(const BotRunner& runner) {
        now = runner.VirtualSeconds();
        host->Poll(*server, 0);
        server->Tick();
    }
    BotRunner::Options Options(int matches, std::uint64_t seed) const {
        BotRunner::Options o;
        o.key = kKey;
        o.count = 2;
        o.matches = matches;
        o.seed = seed;
        o.level = static_cast<int>(seed % 5);
        o.timeScale = 0.0;
        return o;
    }
    BotRunner::EndpointFactory Endpoints() {
        return [this] { return net.CreateClient(); };
    }

    SeededRandom random;
    LoopbackNetwork net;
    std::unique_ptr<NetworkHost> host;
    std::unique_ptr<GameServer> server;
    double now = 0.0;
};

// Steps the runner with the server until done or `frames` frames.
void Play(BotRunner& runner, Server& server, long frames = 400000) {
    for (long f = 0; f < frames && !runner.Done(); ++f) {
        runner.Step();
        server.Pump(runner);
    }
}

std::vector<std::string> Texts(const std::string& json, const std::string& field) {
    // The decoder's own layout: "field": "x" or "field": ["x", "y"].
    std::vector<std::string> out;
    const std::string key = "\"" + field + "\": ";
    const auto at = json.find(key);
    if (at == std::string::npos) {
        return out;
    }
    std::size_t i = at + key.size();
    const bool list = json[i] == '[';
    const std::size_t end = list ? json.find(']', i) : json.find('"', json.find('"', i) + 1);
    std::string part = json.substr(i, end - i + 1);
    std::size_t q = 0;
    while ((q = part.find('"', q)) != std::string::npos) {
        const std::size_t r = part.find('"', q + 1);
        out.push_back(part.substr(q + 1, r - q - 1));
        q = r + 1;
    }
    return out;
}

std::string TagOf(const std::string& json) {
    return Texts(json, "tag").empty() ? "" : Texts(json, "tag").front();
}

}  // namespace

TEST(Protocol2EndToEndTest, BotsFinishMatchesAndEveryDeckCheckPasses) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Server server(seed);
        BotRunner runner(server.Options(2, seed), server.Endpoints());
        LogCapture log;
        Play(runner, server);
        ASSERT_TRUE(runner.Done());
        EXPECT_EQ(runner.Result().errors, 0);
        EXPECT_EQ(runner.Result().matchesFinished, 4);
        EXPECT_EQ(runner.Client(0).Protocol(), 2);
        EXPECT_TRUE(log.Has("deck check passed"));
        EXPECT_FALSE(log.Has("deck check FAILED"));
        EXPECT_EQ(runner.Client(0).OnlineWins(), runner.Client(1).OnlineLosses());
    }
}

// What a seat may see: from the messages it received, no card that lies hidden in the other's
// hand or in the stock is ever named before the rules reveal it. The other seat's own hand is
// the truth at the moment of each message: a card named to one seat that the other holds must
// be one the rules show (the other's pile take, its close, the round's end).
TEST(Protocol2EndToEndTest, NoSeatIsToldAHiddenCard) {
    auto leaks = [](int protocol, std::uint64_t seed) {
        Server server(seed);
        BotRunner::Options options = server.Options(1, seed);
        options.protocol = protocol;
        if (protocol == 1) {
            GameServerSettings p1;
            p1.offerProtocol1 = true;
            server.server = std::make_unique<GameServer>(*server.host, p1, server.random, [&] {
                return GameServer::Clock::time_point() +
                       std::chrono::duration_cast<GameServer::Clock::duration>(
                           std::chrono::duration<double>(server.now));
            });
        }
        BotRunner runner(options, server.Endpoints());
        int found = 0;
        for (int seat = 0; seat < 2; ++seat) {
            GameClient& other = runner.Client(1 - seat);
            runner.Client(seat).OnMessage(
                [&found, &other](std::span<const std::uint8_t> message, int session) {
                    const std::string json = MessageJson::Decode(message, session);
                    const std::string tag = TagOf(json);
                    if (tag == "PickTableCard" || tag == "Close" || tag == "RoundEnd") {
                        return;  // face up or revealed by the rules
                    }
                    std::set<std::string> held;
                    for (const Card* card : other.PlayerHand().handPlayer) {
                        held.insert(card->CardID);
                    }
                    for (const char* field : {"deck", "hand", "card", "stock", "firstDiscard",
                                              "faceUp", "pile", "closeCard", "closerHand"}) {
                        for (const std::string& id : Texts(json, field)) {
                            found += held.contains(id) ? 1 : 0;
                        }
                    }
                });
        }
        Play(runner, server);
        EXPECT_TRUE(runner.Done());
        EXPECT_EQ(runner.Result().errors, 0);
        return found;
    };
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        EXPECT_EQ(leaks(2, seed), 0) << "seed " << seed;
    }
    // The check sees what protocol 1 gives away: the whole deck order at every deal.
    EXPECT_GT(leaks(1, 1), 0);
}

TEST(Protocol2EndToEndTest, ABotThatDropsItsConnectionTakesItsSeatBackAndFinishes) {
    for (std::uint64_t seed : {4u, 5u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Server server(seed);
        BotRunner::Options options = server.Options(1, seed);
        options.dropAfter = 5;
        BotRunner runner(options, server.Endpoints());
        LogCapture log;
        Play(runner, server);
        ASSERT_TRUE(runner.Done());
        EXPECT_TRUE(runner.Bot(0).dropped);
        EXPECT_TRUE(runner.Bot(1).dropped);
        EXPECT_TRUE(log.Has("the seat was taken back"));
        EXPECT_EQ(runner.Result().errors, 0);
        EXPECT_EQ(runner.Result().matchesFinished, 2);
        EXPECT_EQ(runner.Client(0).OnlineWins(), runner.Client(1).OnlineLosses());
    }
}

TEST(Protocol2EndToEndTest, TheRecordHasOneJsonObjectALinePerReceivedMessage) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tolvena-record-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Server server(6);
    BotRunner::Options options = server.Options(1, 6);
    options.recordDir = dir.string();
    {
        BotRunner runner(options, server.Endpoints());
        Play(runner, server);
        ASSERT_TRUE(runner.Done());
        EXPECT_EQ(runner.Result().errors, 0);
    }
    for (const char* name : {"Bot-A.jsonl", "Bot-B.jsonl"}) {
        std::ifstream in(dir / name);
        ASSERT_TRUE(in) << name;
        std::map<std::string, int> tags;
        std::string line;
        while (std::getline(in, line)) {
            EXPECT_EQ(line.front(), '{');
            EXPECT_EQ(line.back(), '}');
            EXPECT_EQ(line.find("malformed"), std::string::npos) << line;
            ++tags[TagOf(line)];
            if (TagOf(line) == "ResumeToken") {
                EXPECT_EQ(Texts(line, "token"), std::vector<std::string>{"<hidden>"});
            }
        }
        for (const char* tag :
             {"Welcome", "Hello", "ResumeToken", "GameSetup", "PlayCard", "RoundEnd", "EndMatch"}) {
            EXPECT_GT(tags[tag], 0) << name << " " << tag;
        }
    }
    std::filesystem::remove_all(dir);
}

// The game process of one bot stops in the middle of a match and starts again with the same
// data folder within the grace period. A stopped process leaves its token file behind (the
// scene's end, which gives the seat up, never runs): the test puts back the file the first
// runner's scene removed as it ended, then starts a new runner on the folder.
TEST(Protocol2EndToEndTest, ABotStartedAgainWithItsDataFolderTakesItsSeatBack) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tolvena-restart-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    Server server(7);
    BotRunner::Options kept = server.Options(1, 7);
    kept.count = 1;
    kept.dataDir = dir.string();
    BotRunner::Options other = server.Options(1, 8);
    other.count = 1;
    auto first = std::make_unique<BotRunner>(kept, server.Endpoints());
    BotRunner stays(other, server.Endpoints());
    auto stepBoth = [&](BotRunner& a) {
        a.Step();
        stays.Step();
        server.now += 1.0 / 60.0;
        server.host->Poll(*server.server, 0);
        server.server->Tick();
    };
    int moves = 0;
    for (int f = 0; f < 20000 && moves < 6; ++f) {
        stepBoth(*first);
        moves = first->Bot(0).movesMade;
    }
    ASSERT_GE(moves, 6);
    ASSERT_EQ(first->Client(0).State(), GS::Playing);
    const std::filesystem::path token = dir / "Bot-A" / "resume-token";
    ASSERT_TRUE(std::filesystem::exists(token));
    std::string saved;
    {
        std::ifstream in(token);
        std::getline(in, saved);
    }
    first.reset();
    {
        std::ofstream out(token);
        out << saved << '\n';
    }
    // A few seconds later the game is back.
    for (int f = 0; f < 180; ++f) {
        stays.Step();
        server.now += 1.0 / 60.0;
        server.host->Poll(*server.server, 0);
        server.server->Tick();
    }
    EXPECT_TRUE(stays.Client(0).OpponentAway());
    BotRunner again(kept, server.Endpoints());
    LogCapture log;
    for (int f = 0; f < 400000 && !(again.Done() && stays.Done()); ++f) {
        stepBoth(again);
    }
    EXPECT_TRUE(log.Has("the seat was taken back"));
    ASSERT_TRUE(again.Done());
    ASSERT_TRUE(stays.Done());
    EXPECT_EQ(again.Result().errors, 0);
    EXPECT_EQ(stays.Result().errors, 0);
    EXPECT_EQ(again.Result().matchesFinished, 1);
    EXPECT_EQ(stays.Result().matchesFinished, 1);
    EXPECT_NE(again.Bot(0).results.at(0).won, stays.Bot(0).results.at(0).won);
    EXPECT_FALSE(std::filesystem::exists(token));
    std::filesystem::remove_all(dir);
}
