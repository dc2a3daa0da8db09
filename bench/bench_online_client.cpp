// Speed of the online match: one frame of two online clients at a table (each the real
// GameClient scene on the headless backend, played by a bot) with the real game server between
// them on the in-process network, and whole online matches per second the same way.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "platform/LoopbackNetwork.h"
#include "platform/RandomSource.h"
#include "server/GameServer.h"
#include "tools/BotRunner.h"
#include "tools/OnlineBot.h"

namespace {

constexpr const char* kKey = "clave de prueba";

// Two bots and the server; the server's clock is the bots' clock.
struct OnlineTable {
    explicit OnlineTable(int matches) : random(99), host(net.CreateHost()) {
        HostSettings settings;
        settings.key = kKey;
        host->Start(settings);
        GameServerSettings serverSettings;
        serverSettings.offerProtocol1 = true;
        server = std::make_unique<GameServer>(*host, serverSettings, random, [this] {
            return GameServer::Clock::time_point() +
                   std::chrono::duration_cast<GameServer::Clock::duration>(
                       std::chrono::duration<double>(runner->VirtualSeconds()));
        });
        BotRunner::Options options;
        options.protocol = 1;
        options.key = kKey;
        options.count = 2;
        options.matches = matches;
        options.timeScale = 0.0;
        runner = std::make_unique<BotRunner>(options, [this] { return net.CreateClient(); });
    }
    void Frame() {
        runner->Step();
        host->Poll(*server, 0);
        server->Tick();
    }

    SeededRandom random;
    LoopbackNetwork net;
    std::unique_ptr<NetworkHost> host;
    std::unique_ptr<GameServer> server;
    std::unique_ptr<BotRunner> runner;
};

void BM_OnlineTableFrame(benchmark::State& state) {
    OnlineTable table(1000000);
    for (int i = 0; i < 2000; ++i) {
        table.Frame();  // into play
    }
    for (auto _ : state) {
        table.Frame();
    }
    state.counters["matches"] = table.runner->Bot(0).matchesFinished;
    state.SetLabel("two clients and the server, per frame");
}
BENCHMARK(BM_OnlineTableFrame)->Unit(benchmark::kMicrosecond);

void BM_OnlineWholeMatch(benchmark::State& state) {
    int matches = 0;
    int rounds = 0;
    for (auto _ : state) {
        OnlineTable table(1);
        while (!table.runner->Done()) {
            table.Frame();
        }
        matches += table.runner->Bot(0).matchesFinished;
        rounds += table.runner->Bot(0).roundsPlayed;
    }
    state.counters["matches/s"] = benchmark::Counter(matches, benchmark::Counter::kIsRate);
    state.counters["rounds/match"] =
        matches > 0 ? static_cast<double>(rounds) / static_cast<double>(matches) : 0.0;
}
BENCHMARK(BM_OnlineWholeMatch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
