// Load test for the game server: many protocol-level bots (LoadTestBot) connect over ENet, are
// paired, and play whole matches at a set pace; at the end it prints what the server handled and
// how long relays took. Not part of the test run. Send traffic only to a server you run.
//
//   tolvena-loadtest --local --clients 200 --seconds 30
//   tolvena-loadtest --server 127.0.0.1 --port 15500 --key KEY --clients 100
//
// Exit status: 0 when no move was refused and no connection was lost, 1 otherwise, 2 on a bad
// command line.

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backends/enet/EnetClientEndpoint.h"
#include "backends/enet/EnetServerHost.h"
#include "platform/DeploymentConfig.h"
#include "platform/Log.h"
#include "server/ChaCha20Random.h"
#include "server/GameServer.h"
#include "server/LoadTestBot.h"

namespace {

struct Options {
    std::string server = "127.0.0.1";
    int port = 15500;
    std::string key = DeploymentConfig{}.connectionKey;
    int clients = 100;
    int seconds = 30;
    int moveDelayMs = 300;
    bool local = false;
};

const char* kUsage =
    "Usage: tolvena-loadtest [--local] [--server ADDRESS] [--port N] [--key KEY]\n"
    "                        [--clients N] [--seconds N] [--move-delay-ms N]\n"
    "  --local            run the server in this process on 127.0.0.1:PORT\n"
    "  --clients N        bots, 2-1000 (default 100; each uses one socket)\n"
    "  --seconds N        length of the run, 1-3600 (default 30)\n"
    "  --move-delay-ms N  pause before each move of a bot, 0-10000 (default 300)\n";

bool ParseInt(const std::string& text, int low, int high, int& out) {
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

bool Parse(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--local") {
            o.local = true;
            continue;
        }
        if (flag == "--help") {
            std::cout << kUsage;
            std::exit(0);
        }
        if (i + 1 >= argc) {
            error = flag.rfind("--", 0) == 0 ? flag + " needs a value" : "unknown option " + flag;
            return false;
        }
        const std::string value = argv[++i];
        bool ok = true;
        if (flag == "--server") {
            o.server = value;
        } else if (flag == "--port") {
            ok = ParseInt(value, 1, 65535, o.port);
        } else if (flag == "--key") {
            o.key = value;
        } else if (flag == "--clients") {
            ok = ParseInt(value, 2, 1000, o.clients);
        } else if (flag == "--seconds") {
            ok = ParseInt(value, 1, 3600, o.seconds);
        } else if (flag == "--move-delay-ms") {
            ok = ParseInt(value, 0, 10000, o.moveDelayMs);
        } else {
            error = "unknown option " + flag;
            return false;
        }
        if (!ok) {
            error = "bad value for " + flag;
            return false;
        }
    }
    return true;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    return values[index];
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!Parse(argc, argv, options, error)) {
        std::cerr << "tolvena-loadtest: " << error << "\n" << kUsage;
        return 2;
    }
    Log::SetLevel(LogLevel::Warning);

    std::atomic<bool> stopServer{false};
    std::thread serverThread;
    if (options.local) {
        auto host = std::make_shared<EnetServerHost>();
        HostSettings settings;
        settings.bindAddress = "127.0.0.1";
        settings.port = options.port;
        settings.key = options.key;
        settings.maxPeers = options.clients + 8;
        settings.peersPerAddress = options.clients + 8;
        if (!host->Start(settings)) {
            std::cerr << "tolvena-loadtest: cannot start the local server on port " << options.port
                      << "\n";
            return 1;
        }
        serverThread = std::thread([host, &stopServer] {
            auto random = ChaCha20Random::FromSystemEntropy();
            ChaCha20Random fallback = ChaCha20Random::FromSeed(1);
            GameServer server(*host, GameServerSettings{}, random ? *random : fallback);
            while (!stopServer) {
                host->Poll(server, 5);
                server.Tick();
            }
            host->Stop();
        });
    }

    LoadTestStats stats;
    std::vector<std::unique_ptr<LoadTestBot>> bots;
    for (int i = 0; i < options.clients; ++i) {
        bots.push_back(std::make_unique<LoadTestBot>(std::make_unique<EnetClientEndpoint>(), "Bot",
                                                     std::chrono::milliseconds(options.moveDelayMs),
                                                     stats));
        if (!bots.back()->Connect(options.server, options.port, options.key)) {
            std::cerr << "tolvena-loadtest: cannot connect bot " << i << "\n";
            stopServer = true;
            if (serverThread.joinable()) {
                serverThread.join();
            }
            return 1;
        }
    }

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(options.seconds);
    while (Clock::now() < end) {
        const auto now = Clock::now();
        for (auto& bot : bots) {
            bot->Update(now);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& bot : bots) {
        bot->Stop();
    }
    stopServer = true;
    if (serverThread.joinable()) {
        serverThread.join();
    }

    const auto& relay = stats.relayMilliseconds;
    std::printf("bots %d, %.1f s\n", options.clients, elapsed);
    std::printf("connected %d, disconnects %d, refused moves %d\n", stats.connected,
                stats.disconnects, stats.errors);
    std::printf(
        "matches started %d, finished %d, rounds scored %d (each counted by both players), "
        "reshuffles %d\n",
        stats.matchesStarted, stats.matchesFinished, stats.roundsScored, stats.reshuffles);
    std::printf("messages sent %d (%.0f/s)\n", stats.movesSent,
                static_cast<double>(stats.movesSent) / elapsed);
    std::printf("discard relay ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f  (%zu samples)\n",
                Percentile(relay, 0.5), Percentile(relay, 0.9), Percentile(relay, 0.99),
                Percentile(relay, 1.0), relay.size());
    return stats.errors == 0 && stats.disconnects == 0 ? 0 : 1;
}
