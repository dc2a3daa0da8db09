// The Tolvena game server: pairs online players and referees their matches.
// Usage: tolvena-server --help. Exit status: 0 after a clean shutdown (SIGINT or SIGTERM),
// 1 when the server cannot start, 2 on a bad command line.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "TolvenaVersion.h"
#include "backends/enet/EnetServerHost.h"
#include "metrics/MetricsHttpServer.h"
#include "platform/CommandLine.h"
#include "platform/DeploymentConfig.h"
#include "platform/Log.h"
#include "server/GameServer.h"
#include "server/ServerOptions.h"
#include "server/ServerStorage.h"
#include "shuffle/ChaCha20Random.h"

namespace {

// A signal handler may write little more than a flag of this type; volatile makes the main loop
// read it afresh on each turn.
volatile std::sig_atomic_t gStop = 0;

// Logging or closing sockets here would not be async-signal-safe, so the handler just sets the
// flag and the loop in main does the shutdown in normal context.
void OnSignal(int) {
    gStop = 1;
}

// ENet's own timers (keep-alives, resends) need a service pass now and then even when idle.
constexpr int kIdleWaitMs = 50;

// Answers from the records are sent at the next pass.
constexpr int kRecordsWaitMs = 5;

// Chooses how long the next Poll may block, from 0 to kIdleWaitMs. Outstanding record or pairing
// answers come first and cut the wait to 5 ms, since they do not arrive as network traffic that
// would wake the poll. pairing may be null, which means that this process does not pair with
// others.
int WaitMilliseconds(const GameServer& server, const ServerRecords& records,
                     const CrossPairing* pairing) {
    if (records.Pending() || (pairing != nullptr && pairing->Pending())) {
        return kRecordsWaitMs;
    }
    // An empty optional means that no deadline is set, so the idle wait applies.
    const auto next = server.NextDeadline();
    if (!next) {
        return kIdleWaitMs;
    }
    // Rounding up keeps the poll from ending just before the deadline: 2.1 ms left becomes 3,
    // where rounding down would wake at 2 and spin through a zero wait. A deadline already past
    // gives a negative count, which the clamp turns into 0, and one 200 ms away is cut to 50.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*next - GameServer::Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, kIdleWaitMs));
}

// Logs current totals and the average rates since the previous line. last must be the counters
// copied when that line was written, and seconds must not be 0 because it divides; the loop in
// main calls this only for a positive interval.
void LogStats(const GameServer& server, const EnetServerHost& transport,
              const EnetServerHost::Counters& last, int seconds) {
    const EnetServerHost::Counters& now = transport.Stats();
    // Integer division drops the fraction: 1999 datagrams over 10 seconds are shown as 199/s.
    auto rate = [seconds](std::uint64_t total) { return std::to_string(total / seconds) + "/s"; };
    Log::Info("server: " + std::to_string(server.PeerCount()) + " players, " +
              std::to_string(server.MatchCount()) + " matches, " +
              std::to_string(server.WaitingCount()) + " waiting; datagrams " +
              rate(now.datagrams - last.datagrams) + ", service passes " +
              rate(now.services - last.services) + ", refused connects " +
              rate(now.refusedConnects - last.refusedConnects) + ", dropped " +
              rate(now.dropped - last.dropped));
}

}  // namespace

// Starts the parts in order of dependence: options, deployment settings, random source, listening
// socket, record store, metrics, pairing, and then the GameServer that uses them. Each failing
// step returns before the later ones begin. After that a single loop alternates between network
// passes and game ticks until a signal sets gStop.
int main(int argc, char** argv) {
    ServerOptions options;
    std::string error;
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Help and version return before anything is opened or logged, so they work whatever the state
    // of the data folder or the port.
    switch (ServerOptions::FromArguments(args, options, error)) {
        case ServerOptions::Parse::Help:
            std::cout << ServerOptions::Usage();
            return 0;
        case ServerOptions::Parse::Version:
            std::cout << "tolvena-server " TOLVENA_VERSION "\n";
            return 0;
        case ServerOptions::Parse::Error:
            return CommandLine::UsageError("tolvena-server", error);
        case ServerOptions::Parse::Run:
            break;
    }
    Log::SetLevel(options.logLevel);

    DeploymentConfig deployment;
    if (options.configPath) {
        std::error_code ec;
        // The error_code overload reports a failed lookup as false instead of throwing, so a
        // missing file and an unreachable one end the same way, with the status for a bad command
        // line.
        if (!std::filesystem::is_regular_file(*options.configPath, ec)) {
            std::cerr << "tolvena-server: cannot read " << *options.configPath << "\n";
            return 2;
        }
        // When no --config is given, deployment keeps its default values, and the key and server
        // name below are taken from those.
        deployment = DeploymentConfig::LoadFile(*options.configPath, true);
    } else if (!options.key) {
        Log::Warning("server: using the built-in default connection key; give --key or --config");
    }

    // Held by pointer because the source is chosen at run time. It is declared before the
    // GameServer, which receives a reference to it, and so is destroyed after it.
    std::unique_ptr<RandomSource> random;
    // A seed takes precedence, and the system's entropy is then not read at all. Without a seed, a
    // failed entropy read ends the start rather than falling back to a weaker source.
    if (options.seed) {
        random = std::make_unique<ChaCha20Random>(ChaCha20Random::FromSeed(*options.seed));
        Log::Warning("server: decks are repeatable (--seed); use this for tests only");
    } else if (auto entropy = ChaCha20Random::FromSystemEntropy()) {
        random = std::make_unique<ChaCha20Random>(*entropy);
    } else {
        std::cerr << "tolvena-server: the system's random device cannot be read\n";
        return 1;
    }

    HostSettings host;
    host.bindAddress = options.bindAddress;
    host.port = options.port;
    // --key wins over the configuration file, whose key in turn replaces the default.
    host.key = options.key ? *options.key : deployment.connectionKey;
    host.maxPeers = options.maxPeers;
    host.peersPerAddress = options.peersPerAddress;
    host.connectBurstPerAddress = options.connectBurst;
    host.legacyConnects = options.protocol1;

    // Listening starts before the store is opened, so a port that cannot be bound ends the program
    // before the records are touched. The bound port is also needed further down for the pairing
    // address and the log. No traffic is handed to the game until the loop calls Poll.
    EnetServerHost transport;
    if (!transport.Start(host)) {
        std::cerr << "tolvena-server: cannot listen on " << options.bindAddress << ":"
                  << options.port << "\n";
        return 1;
    }

    GameServerSettings settings;
    settings.serverName = deployment.serverName;
    settings.turnSeconds = options.turnSeconds;
    settings.offerProtocol1 = options.protocol1;
    settings.graceSeconds = options.graceSeconds;
    // Declared outside the try block because main keeps its own share: the records get one below,
    // and the shutdown still needs this one to flush.
    std::shared_ptr<QueuedRecordStore> store;
    try {
        store = OpenServerStore(options.DataFolder(), options.database);
    } catch (const std::exception& e) {
        std::cerr << "tolvena-server: " << e.what() << "\n";
        return 1;
    }
    // A connection string may hold a password: only its kind is logged.
    Log::Info(std::string("server: records in ") +
              (options.database && !options.database->starts_with("sqlite:")
                   ? "PostgreSQL"
                   : "SQLite, data folder " + options.DataFolder()));
    // Players who connect before the database is open play unrated: give it a moment.
    if (!store->WaitOpen(std::chrono::seconds(3))) {
        Log::Warning("server: the database is not open yet; players play unrated until it is");
    }
    settings.records = std::make_shared<ServerRecords>(store);
    settings.metrics = std::make_shared<ServerMetrics>();
    // The lambda copies the shared pointer, so the metrics object lives at least as long as the
    // callback that renders it.
    MetricsHttpServer metricsHttp([metrics = settings.metrics] { return metrics->Render(); });
    // Port 0 turns the metrics page off. When a port was asked for, failing to serve it stops the
    // start.
    if (options.metricsPort != 0) {
        try {
            const int port = metricsHttp.Start(options.metricsAddress, options.metricsPort);
            Log::Info("server: metrics on http://" + options.metricsAddress + ":" +
                      std::to_string(port) + "/metrics");
        } catch (const std::exception& e) {
            std::cerr << "tolvena-server: cannot serve metrics on " << options.metricsAddress << ":"
                      << options.metricsPort << ": " << e.what() << "\n";
            return 1;
        }
    }
    // Pairing between processes needs a shared database, so for SQLite crossPairing stays null,
    // and WaitMilliseconds checks for that.
    if (options.database && !options.database->starts_with("sqlite:")) {
        // Clients are sent to this address by other processes, so it must be one they can reach;
        // without one the server still runs, but pairs its own players only.
        if (const auto address = options.PairingAddress(transport.BoundPort())) {
            CrossPairing::Settings pairing;
            pairing.database = *options.database;
            pairing.publicAddress = *address;
            settings.crossPairing = std::make_shared<CrossPairing>(pairing);
            Log::Info(
                "server: pairs with the other processes of the database; clients reach "
                "this one at " +
                *address);
        } else {
            Log::Warning("server: no pairing with other processes: give --public-address");
        }
    }
    GameServer server(transport, settings, *random);

    // Installed once start-up is done; until this point the signals have their default effect and
    // end the process at once.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    Log::Info("server: listening on " + options.bindAddress + ":" +
              std::to_string(transport.BoundPort()) + ", up to " +
              std::to_string(options.maxPeers) + " peers");
    // Traffic is served in passes at least --batch-us apart: one pass walks every ENet peer
    // slot, so batching keeps the cost per message low with thousands of peers, for at most
    // that much added latency.
    transport.SetServiceInterval(std::chrono::microseconds(options.batchMicroseconds));
    const auto statsEvery = std::chrono::seconds(options.statsSeconds);
    auto nextStats = GameServer::Clock::now() + statsEvery;
    // A copy, not a reference: the rates are differences, and a reference to the live counters
    // could make them all zero.
    EnetServerHost::Counters last = transport.Stats();
    while (gStop == 0) {
        // The wait passed here is at most 50 ms, so a stop request or a due tick is not held up
        // long by an idle network.
        transport.Poll(server,
                       WaitMilliseconds(server, *settings.records, settings.crossPairing.get()));
        server.Tick();
        if (options.statsSeconds > 0 && GameServer::Clock::now() >= nextStats) {
            // Advancing from the planned time rather than from now keeps the schedule from
            // drifting: with a 10 second interval, a line written at 10.04 is followed by one due
            // at 20, not 20.04.
            nextStats += statsEvery;
            LogStats(server, transport, last, options.statsSeconds);
            // Must come after LogStats, which needs the old snapshot to work out its differences.
            last = transport.Stats();
        }
    }
    Log::Info("server: shutting down (" + std::to_string(server.MatchCount()) +
              " matches running)");
    // The network is closed before the flush, so the wait for the database does not leave clients
    // attached to a loop that no longer runs.
    transport.Stop();
    // Bounded so that an unreachable database cannot hold up the shutdown; unwritten results are a
    // warning, and the exit status is still 0.
    if (!store->Flush(std::chrono::seconds(2))) {
        Log::Warning("server: " + std::to_string(store->QueueDepth()) +
                     " results stay in the journal for the next start");
    }
    return 0;
}
