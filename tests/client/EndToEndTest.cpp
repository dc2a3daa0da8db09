// The real game server (library) and headless bots running the real GameClient, over the
// in-process network and over ENet on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <deque>

#include "backends/enet/EnetClientEndpoint.h"
#include "backends/enet/EnetServerHost.h"
#include "online/GameClient.h"
#include "platform/GameObject.h"
#include "platform/LoopbackNetwork.h"
#include "platform/RandomSource.h"
#include "server/GameServer.h"
#include "server/RandomDecks.h"
#include "shuffle/DeckShuffler.h"
#include "tools/BotRunner.h"
#include "tools/OnlineBot.h"

using GS = GameClient::GameState;
using namespace std::chrono_literals;

namespace {

constexpr const char* kKey = "clavesecretá";

// The server's random source: the first round of each planned match is dealt from a chosen
// order (with a chosen dealer seat); everything else is drawn from a seeded generator.
class PlannedRandom final : public RandomSource {
  public:
    explicit PlannedRandom(std::uint64_t seed) : fallback_(seed) {}

    void PlanMatch(std::vector<std::string> firstRound, int dealerSeat) {
        plans_.push_back({std::move(firstRound), dealerSeat});
    }

    int Range(int minInclusive, int maxExclusive) override {
        if (maxExclusive <= minInclusive) {
            return minInclusive;
        }
        if (!script_.empty()) {
            const int value = script_.front();
            script_.pop_front();
            return std::clamp(value, minInclusive, maxExclusive - 1);
        }
        if (minInclusive == 1 && maxExclusive == INT_MAX && !plans_.empty()) {
            // A new match: its dealer, then its deck.
            const Plan plan = plans_.front();
            plans_.pop_front();
            script_.push_back(plan.dealer);
            ScriptDeck(plan.order);
        }
        return fallback_.Range(minInclusive, maxExclusive);
    }

  private:
    struct Plan {
        std::vector<std::string> order;
        int dealer;
    };

    // The draws that make the server's Fisher-Yates produce `order`.
    void ScriptDeck(const std::vector<std::string>& order) {
        std::vector<std::string> items = DeckShuffler::OnlineDeckIds();
        for (int i = static_cast<int>(items.size()) - 1; i > 0; --i) {
            const auto at =
                std::find(items.begin(), items.begin() + i + 1, order[static_cast<std::size_t>(i)]);
            const int j = static_cast<int>(at - items.begin());
            script_.push_back(j);
            std::swap(items[static_cast<std::size_t>(i)], items[static_cast<std::size_t>(j)]);
        }
    }

    SeededRandom fallback_;
    std::deque<Plan> plans_;
    std::deque<int> script_;
};

std::vector<std::string> DeckWith(const std::vector<std::string>& front) {
    std::vector<std::string> order = front;
    for (const std::string& id : DeckShuffler::OnlineDeckIds()) {
        if (std::find(order.begin(), order.end(), id) == order.end()) {
            order.push_back(id);
        }
    }
    return order;
}

// The game server on the in-process network.
// Its clock is the bots' clock, so the turn limits and the rate limit see the bots play at a
// person's pace however fast the test runs.
struct LoopbackServer {
    explicit LoopbackServer(RandomSource& random) : host(net.CreateHost()) {
        HostSettings settings;
        settings.key = kKey;
        host->Start(settings);
        GameServerSettings serverSettings;
        serverSettings.offerProtocol1 = true;
        serverSettings.decks = std::make_shared<RandomDecks>(random);
        server = std::make_unique<GameServer>(*host, serverSettings, random, [this] {
            return GameServer::Clock::time_point() +
                   std::chrono::duration_cast<GameServer::Clock::duration>(
                       std::chrono::duration<double>(virtualNow));
        });
    }
    void Pump(const BotRunner& runner) {
        virtualNow = runner.VirtualSeconds();
        host->Poll(*server, 0);
        server->Tick();
    }
    BotRunner::Options Options(int count, int matches) const {
        BotRunner::Options o;
        o.key = kKey;
        o.protocol = 1;
        o.count = count;
        o.matches = matches;
        o.timeScale = 0.0;
        return o;
    }
    BotRunner::EndpointFactory Endpoints() {
        return [this] { return net.CreateClient(); };
    }

    LoopbackNetwork net;
    std::unique_ptr<NetworkHost> host;
    std::unique_ptr<GameServer> server;
    double virtualNow = 0.0;
};

// Both seats saw the same end of every match: mirrored totals and one winner.
void ExpectSameOutcomes(const OnlineBot& a, const OnlineBot& b) {
    ASSERT_EQ(a.results.size(), b.results.size());
    for (std::size_t i = 0; i < a.results.size(); ++i) {
        SCOPED_TRACE("match " + std::to_string(i));
        EXPECT_EQ(a.results[i].ownTotal, b.results[i].opponentTotal);
        EXPECT_EQ(a.results[i].opponentTotal, b.results[i].ownTotal);
        EXPECT_NE(a.results[i].won, b.results[i].won);
    }
}

bool BothPlaying(BotRunner& runner) {
    return runner.Client(0).State() == GS::Playing && runner.Client(1).State() == GS::Playing &&
           !runner.Client(0).CheckAnimations() && !runner.Client(1).CheckAnimations();
}

template <class Pred>
bool StepUntil(BotRunner& runner, LoopbackServer& server, Pred pred, int maxSteps = 20000) {
    for (int i = 0; i < maxSteps; ++i) {
        if (pred()) {
            return true;
        }
        runner.Step();
        server.Pump(runner);
    }
    return pred();
}

}  // namespace

TEST(EndToEndTest, TwoBotsPlayWholeMatchesWithEveryCloseAndAgreeOnTheResults) {
    PlannedRandom random(2024);
    // Match 1: the non-dealer holds a seven-card run of oros (Tolvena without jokers: the other
    // side gets 101 and the match ends at once). Match 2: the non-dealer holds seven melded cards
    // that are not one run ("-10"). Later rounds and matches are random and bring the knocks.
    random.PlanMatch(DeckWith({"1O", "2O", "3O", "4O", "5O", "6O", "7O",    // non-dealer
                               "9C", "11E", "3B", "6C", "10B", "2E", "4C",  // dealer
                               "12C", "12B", "9E", "8B"}),
                     0);
    random.PlanMatch(DeckWith({"1C", "2C", "3C", "5O", "5C", "5E", "5B",    // non-dealer
                               "9O", "11E", "3B", "6C", "10B", "2E", "4B",  // dealer
                               "12C", "12B", "9E", "8B"}),
                     1);
    LoopbackServer server(random);
    BotRunner runner(server.Options(2, 4), server.Endpoints());
    runner.Run(120s, [&] { server.Pump(runner); });

    ASSERT_TRUE(runner.Done());
    const BotRunner::Report report = runner.Result();
    EXPECT_EQ(report.errors, 0);
    EXPECT_EQ(report.matchesFinished, 8);
    OnlineBot& a = runner.Bot(0);
    OnlineBot& b = runner.Bot(1);
    ExpectSameOutcomes(a, b);
    for (int kind = 0; kind < 3; ++kind) {
        EXPECT_GT(a.closes[kind] + b.closes[kind], 0) << "close kind " << kind;
    }
    EXPECT_GT(a.layoffs + b.layoffs, 0);
    // The first match ended on the Tolvena: 0 to 101.
    ASSERT_FALSE(a.results.empty());
    EXPECT_EQ(std::max(a.results[0].ownTotal, a.results[0].opponentTotal), 101);
    // Some match went over several rounds, and every match ended outside -100..100.
    EXPECT_GT(a.roundsPlayed, 4);
    for (const auto& r : a.results) {
        EXPECT_TRUE(r.ownTotal > 100 || r.opponentTotal > 100 || r.ownTotal < -100 ||
                    r.opponentTotal < -100);
    }
    // The online record: one seat's wins are the other's losses.
    EXPECT_EQ(runner.Client(0).OnlineWins(), runner.Client(1).OnlineLosses());
    EXPECT_EQ(runner.Client(0).OnlineWins() + runner.Client(0).OnlineLosses(), 4);
    EXPECT_FALSE(report.latenciesMs.empty());
}

TEST(EndToEndTest, DepartureEndsTheMatchOnBothDevices) {
    PlannedRandom random(7);
    LoopbackServer server(random);
    BotRunner runner(server.Options(2, 1), server.Endpoints());
    ASSERT_TRUE(StepUntil(runner, server, [&] { return BothPlaying(runner); }));
    runner.Bot(1).paused = true;
    runner.Client(1).Endpoint()->Stop();
    ASSERT_TRUE(
        StepUntil(runner, server, [&] { return runner.Client(0).State() == GS::GameOver; }));
    EXPECT_EQ(runner.Client(0).Winner(), GameClient::TurnGame::SinglePlayer);
    EXPECT_EQ(runner.Client(0).Texts().OpponentDisconnected(),
              runner.Client(0).StatusText()->label->text);
    // The one who left is no longer at a table either: its scene ends with it.
    EXPECT_EQ(server.server->MatchCount(), 0);
}

TEST(EndToEndTest, TimeOutEndsTheMatchOnBothDevices) {
    PlannedRandom random(11);
    LoopbackServer server(random);
    BotRunner runner(server.Options(2, 1), server.Endpoints());
    ASSERT_TRUE(StepUntil(runner, server, [&] { return BothPlaying(runner); }));
    const int idle = runner.Client(0).Turn() == GameClient::TurnGame::SinglePlayer ? 0 : 1;
    runner.Bot(idle).paused = true;
    ASSERT_TRUE(StepUntil(
        runner, server,
        [&] {
            return runner.Client(0).State() == GS::GameOver &&
                   runner.Client(1).State() == GS::GameOver;
        },
        10000));
    EXPECT_EQ(runner.Client(idle).Winner(), GameClient::TurnGame::MachinePlayer);
    EXPECT_EQ(runner.Client(1 - idle).Winner(), GameClient::TurnGame::SinglePlayer);
    EXPECT_EQ(runner.Client(idle).StatusText()->label->text,
              runner.Client(idle).Texts().TimeExpired());
    EXPECT_EQ(runner.Client(1 - idle).StatusText()->label->text,
              runner.Client(1 - idle).Texts().OpponentTimeExpired());
    EXPECT_EQ(server.server->MatchCount(), 0);
}

TEST(EndToEndTest, BotsPlayAMatchOverEnetOnLoopback) {
    SeededRandom random(5);
    // Protocol 1, protocol 2, and protocol 2 with both bots dropping their connections once.
    struct Case {
        int protocol;
        int dropAfter;
    };
    for (const Case& c : {Case{1, 0}, Case{2, 0}, Case{2, 5}}) {
        SCOPED_TRACE("protocol " + std::to_string(c.protocol) + ", drop after " +
                     std::to_string(c.dropAfter));
        EnetServerHost host;
        HostSettings settings;
        settings.bindAddress = "127.0.0.1";
        settings.port = 0;
        settings.key = kKey;
        ASSERT_TRUE(host.Start(settings));
        // The bots run unpaced here: the server lets them send as fast as they like.
        GameServerSettings fast;
        fast.offerProtocol1 = true;
        fast.messagesPerSecond = 1e6;
        fast.messageBurst = 1e6;
        GameServer server(host, fast, random);
        BotRunner::Options options;
        options.protocol = c.protocol;
        options.dropAfter = c.dropAfter;
        options.timeScale = 0.0;
        options.port = host.BoundPort();
        options.key = kKey;
        options.count = 2;
        options.matches = 1;
        BotRunner runner(options, [] { return std::make_unique<EnetClientEndpoint>(); });
        runner.Run(90s, [&] {
            host.Poll(server, 0);
            server.Tick();
        });
        host.Stop();
        ASSERT_TRUE(runner.Done());
        const BotRunner::Report report = runner.Result();
        EXPECT_EQ(report.errors, 0);
        EXPECT_EQ(report.matchesFinished, 2);
        EXPECT_EQ(runner.Client(0).Protocol(), c.protocol);
        EXPECT_EQ(runner.Bot(0).dropped, c.dropAfter > 0);
        ExpectSameOutcomes(runner.Bot(0), runner.Bot(1));
        EXPECT_FALSE(report.latenciesMs.empty());
        EXPECT_GT(report.Percentile(50), 0.0);
    }
}

TEST(EndToEndTest, OddCrowdStopsWhenTheLastBotHasNobodyToMeet) {
    PlannedRandom random(13);
    LoopbackServer server(random);
    BotRunner runner(server.Options(3, 1), server.Endpoints());
    runner.Run(60s, [&] { server.Pump(runner); });
    ASSERT_TRUE(runner.Done());
    const BotRunner::Report report = runner.Result();
    EXPECT_EQ(report.matchesFinished, 2);
    EXPECT_EQ(report.errors, 0);
    int waiting = 0;
    for (int i = 0; i < 3; ++i) {
        waiting += runner.Bot(i).matchesFinished == 0 ? 1 : 0;
    }
    EXPECT_EQ(waiting, 1);
}
