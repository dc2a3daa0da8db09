// Load and flood tests for the game server. Not part of the test run; send traffic only to a
// server you run.
//
//   tolvena-loadtest --spawn build/tolvena-server --clients 2000 --seconds 60
//   tolvena-loadtest --server 127.0.0.1 --port 15500 --key KEY --server-pid PID --clients 200
//   tolvena-loadtest --flood --port 15500 --seconds 10 --rate 20000
//   tolvena-loadtest --spawn build/tolvena-server --clients 2000 --flood half-open --rate 2000
//   tolvena-loadtest --spawn build/tolvena-server --clients 2000 --identity --data-dir DIR
//
// In a load test, protocol-level bots (LoadTestBot, one UDP socket each) connect over ENet, are
// paired and play whole matches at a human pace; the run reports relay times measured with the
// bots' own steady clock, checks that every relayed move arrived once and in order, and reads
// the server's CPU time and memory from /proc; a fresh client logs in every half second to time
// honest logins. Exit status: 0 when every bot connected, no move was refused, lost or out of
// order and every honest login succeeded (with --identity: every bot identified; with
// --data-dir: the spawned server left no result in its journal), 1 otherwise, 2 on a bad
// command line.

#include <sys/epoll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ProcessUsage.h"
#include "backends/enet/EnetClientEndpoint.h"
#include "backends/enet/EnetFlooder.h"
#include "platform/CommandLine.h"
#include "platform/ConnectionKey.h"
#include "platform/DeploymentConfig.h"
#include "platform/Log.h"
#include "server/ServerStorage.h"
#include "tools/BotRunner.h"
#include "tools/LoadTestBot.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::string server = "127.0.0.1";
    int port = 15500;
    std::optional<std::string> key;
    std::string spawn;
    int serverPid = 0;
    int clients = 100;
    int seconds = 30;
    int warmupSeconds = 30;
    int paceMinMs = 1000;
    int paceMaxMs = 3000;
    int connectRate = 500;
    bool flood = false;
    EnetFlooder::Mode floodMode = EnetFlooder::Mode::Garbage;
    int floodRate = 20000;
    int floodAddresses = 400;
    int protocol = 2;
    bool identity = false;
    std::string dataDir;
};

const char* kUsage =
    "Usage: tolvena-loadtest [--spawn SERVER-PROGRAM | --server ADDRESS --key KEY [--server-pid "
    "PID]]\n"
    "                        [--port N] [--clients N] [--seconds N] [--warmup-seconds N]\n"
    "                        [--pace-ms MIN-MAX] [--connect-rate N] [--identity]\n"
    "                        [--data-dir DIR]\n"
    "       tolvena-loadtest --flood [half-open] [--server ADDRESS] [--port N] [--seconds N]\n"
    "                        [--rate N] [--flood-addresses N]\n"
    "  --spawn PROGRAM     start PROGRAM (tolvena-server) on 127.0.0.1:PORT with room for the "
    "bots,\n"
    "                      measure it and stop it at the end\n"
    "  --server-pid PID    the server's process, to read its CPU time and memory from /proc\n"
    "  --clients N         bots, 2-4000 (default 100; each uses one socket; pairs make matches)\n"
    "  --seconds N         length of the measured run, 1-3600 (default 30)\n"
    "  --warmup-seconds N  longest wait for every bot to connect and be paired (default 30)\n"
    "  --pace-ms MIN-MAX   each bot waits a random time in this range before each move\n"
    "                      (default 1000-3000)\n"
    "  --connect-rate N    new connections a second while ramping up (default 500)\n"
    "  --protocol 1|2      what the bots speak (default 2); protocol-1 bots connect as old\n"
    "                      clients do (the key's hash, no cookie) and a spawned server is\n"
    "                      started with --protocol-1\n"
    "  --identity          protocol-2 bots present identities: each gets a token at its first\n"
    "                      connect (kept in memory for the run) and a name of its own, so the\n"
    "                      server records and rates every decided match\n"
    "  --data-dir DIR      the data folder of a spawned server (its database and journal)\n"
    "  --flood             send junk datagrams and connect requests with a wrong key or none to a\n"
    "                      server on a loopback address (127.0.0.0/8), --rate a second (default\n"
    "                      20000), for --seconds\n"
    "  --flood half-open   instead, ENet connect requests that never asked for a cookie (made-up,\n"
    "                      replayed or no cookie, the key's hash), from --flood-addresses\n"
    "                      loopback addresses 127.0.x.y (default 400). With --spawn or\n"
    "                      --server-pid, either flood runs beside the bots during the measured\n"
    "                      window\n"
    "  --flood-addresses N source addresses of the half-open flood, 1-64516\n"
    "  --version           show the version\n";

bool ParseInt(const std::string& text, int low, int high, int& out) {
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

bool ParseRange(const std::string& text, int& low, int& high) {
    const auto dash = text.find('-');
    if (dash == std::string::npos) {
        return ParseInt(text, 0, 60000, low) && ParseInt(text, 0, 60000, high);
    }
    return ParseInt(text.substr(0, dash), 0, 60000, low) &&
           ParseInt(text.substr(dash + 1), 0, 60000, high) && low <= high;
}

CommandLine::Outcome Parse(int argc, char** argv, CommandLine& line, Options& o) {
    line.AddVersion();
    // `name`'s value goes through `parse`, which says whether it is good.
    auto add = [&line](const char* name, auto parse) {
        line.AddValue(name, [=](const std::string& value) -> std::string {
            return parse(value) ? "" : std::string("bad value for ") + name;
        });
    };
    auto text = [](std::string& out) {
        return [&out](const std::string& value) {
            out = value;
            return true;
        };
    };
    auto within = [](int& out, int low, int high) {
        return
            [&out, low, high](const std::string& value) { return ParseInt(value, low, high, out); };
    };
    add("--server", text(o.server));
    add("--port", within(o.port, 1, 65535));
    add("--key", [&o](const std::string& value) {
        o.key = value;
        return true;
    });
    add("--spawn", text(o.spawn));
    add("--server-pid", within(o.serverPid, 1, 1 << 30));
    add("--clients", within(o.clients, 2, 4000));
    add("--seconds", within(o.seconds, 1, 3600));
    add("--warmup-seconds", within(o.warmupSeconds, 1, 600));
    add("--pace-ms",
        [&o](const std::string& value) { return ParseRange(value, o.paceMinMs, o.paceMaxMs); });
    add("--connect-rate", within(o.connectRate, 1, 100000));
    add("--rate", within(o.floodRate, 1, 1000000));
    add("--flood-addresses", within(o.floodAddresses, 1, 254 * 254));
    add("--protocol", within(o.protocol, 1, 2));
    add("--data-dir", [&o](const std::string& value) {
        o.dataDir = value;
        return !value.empty();
    });
    line.AddFlag("--flood", [&o] { o.flood = true; });
    line.AddFlag("--identity", [&o] { o.identity = true; });
    std::string floodKind;
    line.AddArguments([&floodKind](const std::string& value) -> std::string {
        if (!floodKind.empty() || (value != "half-open" && value != "garbage")) {
            return "unexpected argument " + value;
        }
        floodKind = value;
        return "";
    });

    const CommandLine::Outcome outcome = line.Parse({argv + 1, argv + argc});
    if (outcome != CommandLine::Outcome::Run) {
        return outcome;
    }
    if (!floodKind.empty() && !o.flood) {
        return line.Fail("unexpected argument " + floodKind);
    }
    if (floodKind == "half-open") {
        o.floodMode = EnetFlooder::Mode::HalfOpen;
    }
    if (!o.spawn.empty() && o.serverPid != 0) {
        return line.Fail("--spawn and --server-pid exclude each other");
    }
    if (o.identity && o.protocol != 2) {
        return line.Fail("--identity needs --protocol 2");
    }
    if (!o.dataDir.empty() && o.spawn.empty()) {
        return line.Fail("--data-dir needs --spawn");
    }
    return outcome;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    return values[index];
}

std::string LoadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

void RaiseFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        (void)setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Starts the server program on 127.0.0.1 with room for every bot; 0 when that fails.
pid_t SpawnServer(const Options& o, const std::string& key) {
    const std::string room = std::to_string(std::min(4095, o.clients + 16));
    std::vector<std::string> args = {o.spawn,
                                     "--bind",
                                     "127.0.0.1",
                                     "--port",
                                     std::to_string(o.port),
                                     "--key",
                                     key,
                                     "--max-peers",
                                     room,
                                     "--peers-per-address",
                                     room,
                                     "--log-level",
                                     "warning",
                                     "--connect-burst",
                                     std::to_string(4 * o.clients + 1000)};
    if (o.protocol == 1) {
        args.push_back("--protocol-1");
    }
    if (!o.dataDir.empty()) {
        args.insert(args.end(), {"--data-dir", o.dataDir});
    }
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        std::vector<char*> argv;
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        std::perror("tolvena-loadtest: cannot start the server");
        _exit(127);
    }
    return pid < 0 ? 0 : pid;
}

EnetFlooder::Settings FloodSettings(const Options& o, const std::string& address,
                                    std::optional<std::string> key) {
    EnetFlooder::Settings settings;
    settings.address = address;
    settings.port = o.port;
    settings.datagramsPerSecond = o.floodRate;
    settings.mode = o.floodMode;
    settings.sourceAddresses = o.floodAddresses;
    if (key) {
        settings.keyHash = ConnectionKey::Hash(*key);
    }
    settings.seed = static_cast<std::uint64_t>(Clock::now().time_since_epoch().count());
    return settings;
}

void PrintFlood(const EnetFlooder::Settings& settings, const EnetFlooder::Counts& sent,
                double elapsed) {
    using ull = unsigned long long;
    const std::uint64_t total = sent.garbage + sent.wrongKey + sent.noKey + sent.madeUpCookie +
                                sent.replayedCookie + sent.keyHash;
    if (settings.mode == EnetFlooder::Mode::HalfOpen) {
        std::printf(
            "half-open flood %s:%d from %d addresses, %.1f s: %llu connects (%.0f/s): made-up "
            "cookie %llu, replayed cookie %llu, no cookie %llu, key hash %llu, not sent (buffer "
            "full) %llu\n",
            settings.address.c_str(), settings.port, settings.sourceAddresses, elapsed,
            static_cast<ull>(total), static_cast<double>(total) / elapsed,
            static_cast<ull>(sent.madeUpCookie), static_cast<ull>(sent.replayedCookie),
            static_cast<ull>(sent.noKey), static_cast<ull>(sent.keyHash),
            static_cast<ull>(sent.unsent));
        return;
    }
    std::printf(
        "flood %s:%d, %.1f s: %llu datagrams (%.0f/s): garbage %llu, connect with a wrong "
        "key %llu, with no key %llu, not sent (buffer full) %llu\n",
        settings.address.c_str(), settings.port, elapsed, static_cast<ull>(total),
        static_cast<double>(total) / elapsed, static_cast<ull>(sent.garbage),
        static_cast<ull>(sent.wrongKey), static_cast<ull>(sent.noKey),
        static_cast<ull>(sent.unsent));
}

int RunFlood(const Options& o) {
    const EnetFlooder::Settings settings = FloodSettings(o, o.server, o.key);
    EnetFlooder flooder(settings);
    if (!flooder.Open()) {
        std::cerr << "tolvena-loadtest: --flood sends only to a loopback address (127.0.0.0/8)\n";
        return 2;
    }
    std::atomic<bool> stop{false};
    const auto start = Clock::now();
    flooder.Run(std::chrono::seconds(o.seconds), stop);
    PrintFlood(settings, flooder.Sent(),
               std::chrono::duration<double>(Clock::now() - start).count());
    return 0;
}

// Honest logins during the measured window, one every half second, each on a fresh socket:
// the time from the connect (cookie request included) to the accepted key.
class LoginProbes final : public NetworkEventHandler {
  public:
    LoginProbes(std::string address, int port, std::string key)
        : address_(std::move(address)), port_(port), key_(std::move(key)) {}

    void Update(Clock::time_point now) {
        if (now >= next_) {
            next_ = now + std::chrono::milliseconds(500);
            auto endpoint = std::make_unique<EnetClientEndpoint>();
            if (endpoint->Start() && endpoint->Connect(address_, port_, key_)) {
                probes_.push_back({std::move(endpoint), now});
            } else {
                ++failed_;
            }
        }
        for (auto it = probes_.begin(); it != probes_.end();) {
            current_ = &*it;
            it->endpoint->Poll(*this);
            if (it->done || now - it->start > std::chrono::seconds(10)) {
                failed_ += it->done ? 0 : 1;
                it->endpoint->Stop();
                it = probes_.erase(it);
            } else {
                ++it;
            }
        }
    }
    void OnPeerConnected(NetPeerId) override {
        current_->done = true;
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - current_->start).count());
    }
    void OnPeerDisconnected(NetPeerId, DisconnectReason) override {
        current_->done = true;
        ++failed_;
    }
    void OnNetworkReceive(NetPeerId, std::span<const std::uint8_t>) override {}

    std::vector<double> milliseconds;
    int Failed() const { return failed_ + static_cast<int>(probes_.size()); }

  private:
    struct Probe {
        std::unique_ptr<EnetClientEndpoint> endpoint;
        Clock::time_point start;
        bool done = false;
    };
    std::string address_;
    int port_;
    std::string key_;
    std::vector<Probe> probes_;
    Probe* current_ = nullptr;
    Clock::time_point next_{};
    int failed_ = 0;
};

// The bots and the loop that drives them: it waits on every bot's socket at once, polls only
// the bots with traffic (so that a receipt is timed when it arrives), lets each bot act when
// its move is due, and visits every bot now and then for ENet's keep-alives and resends.
class Crowd {
  public:
    Crowd(const Options& o, const std::string& key) : options_(o), key_(key) {
        epoll_ = epoll_create1(0);
        const LoadTestPace pace{std::chrono::milliseconds(o.paceMinMs),
                                std::chrono::milliseconds(o.paceMaxMs)};
        std::random_device seeds;
        // Names are reserved to identities: each bot gets its own, with a tag of this run so
        // that a database kept from an earlier run does not refuse it.
        std::string runTag;
        for (int i = 0; i < 4; ++i) {
            runTag += static_cast<char>('a' + seeds() % 26);
        }
        for (int i = 0; i < o.clients; ++i) {
            auto endpoint = std::make_unique<EnetClientEndpoint>();
            endpoint->SetLegacyConnect(o.protocol == 1);
            endpoints_.push_back(endpoint.get());
            const std::string name = o.identity ? BotRunner::BotName(i) + " " + runTag : "Bot";
            bots_.push_back(
                std::make_unique<LoadTestBot>(std::move(endpoint), name, pace, seeds(), stats));
            bots_.back()->SetProtocol(o.protocol);
            if (o.identity) {
                bots_.back()->PresentIdentity();
            }
        }
    }
    ~Crowd() {
        for (auto& bot : bots_) {
            bot->Stop();
        }
        if (epoll_ >= 0) {
            close(epoll_);
        }
    }

    bool Ok() const { return epoll_ >= 0; }
    int Started() const { return started_; }
    int InMatch() const {
        return static_cast<int>(std::count_if(bots_.begin(), bots_.end(),
                                              [](const auto& bot) { return bot->InMatch(); }));
    }

    // Drives the bots until `until`, or until `done` says so. False when a bot cannot start.
    // With `act` false the bots only take in what arrives (no moves, no new matches).
    template <typename Done>
    bool Run(Clock::time_point until, Done done, bool act = true) {
        epoll_event events[512];
        if (!rampStart_) {
            rampStart_ = Clock::now();
        }
        while (Clock::now() < until && !done()) {
            const auto elapsed = std::chrono::duration<double>(Clock::now() - *rampStart_).count();
            const int due =
                std::min(options_.clients, 1 + static_cast<int>(elapsed * options_.connectRate));
            while (started_ < due) {
                if (!StartBot(started_)) {
                    return false;
                }
                ++started_;
            }
            const int ready = epoll_wait(epoll_, events, 512, 1);
            auto now = Clock::now();
            for (int i = 0; i < ready; ++i) {
                bots_[events[i].data.u32]->Poll(now);
            }
            const int sweep = started_ / 50 + 1;
            for (int i = 0; i < sweep && started_ > 0; ++i) {
                sweepAt_ = (sweepAt_ + 1) % started_;
                bots_[static_cast<std::size_t>(sweepAt_)]->Poll(now);
            }
            now = Clock::now();
            for (int i = 0; i < started_ && act; ++i) {
                LoadTestBot& bot = *bots_[static_cast<std::size_t>(i)];
                if (bot.NextMove() <= now) {
                    bot.Act(now);
                }
            }
        }
        return true;
    }

    LoadTestStats stats;

  private:
    bool StartBot(int index) {
        LoadTestBot& bot = *bots_[static_cast<std::size_t>(index)];
        if (!bot.Connect(options_.server, options_.port, key_)) {
            std::cerr << "tolvena-loadtest: cannot connect bot " << index << "\n";
            return false;
        }
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u32 = static_cast<std::uint32_t>(index);
        return epoll_ctl(epoll_, EPOLL_CTL_ADD,
                         endpoints_[static_cast<std::size_t>(index)]->SocketHandle(), &event) == 0;
    }

    const Options& options_;
    std::string key_;
    int epoll_ = -1;
    std::vector<std::unique_ptr<LoadTestBot>> bots_;
    std::vector<EnetClientEndpoint*> endpoints_;
    int started_ = 0;
    std::optional<Clock::time_point> rampStart_;
    int sweepAt_ = 0;
};

int StopServer(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return 128 + SIGKILL;
}

int RunLoad(const Options& o) {
    RaiseFileLimit();
    std::string key = o.key ? *o.key : DeploymentConfig{}.connectionKey;
    pid_t serverPid = o.serverPid;
    std::string address = o.server;
    if (!o.spawn.empty()) {
        // A key of this run only, so that no real key shows in the process list.
        if (!o.key) {
            key = "loadtest-" + std::to_string(std::random_device{}());
        }
        address = "127.0.0.1";
        serverPid = SpawnServer(o, key);
        if (serverPid == 0) {
            std::cerr << "tolvena-loadtest: cannot start " << o.spawn << "\n";
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        int status = 0;
        if (waitpid(serverPid, &status, WNOHANG) == serverPid) {
            std::cerr << "tolvena-loadtest: the server stopped at once\n";
            return 1;
        }
    }
    Options run = o;
    run.server = address;

    std::printf("server %s:%d%s, load average %s\n", address.c_str(), o.port,
                serverPid != 0 ? (" (pid " + std::to_string(serverPid) + ")").c_str() : "",
                LoadAverage().c_str());
    int result = 0;
    {
        Crowd crowd(run, key);
        if (!crowd.Ok()) {
            std::cerr << "tolvena-loadtest: epoll is not available\n";
            result = 1;
        }
        // Ramp up: every bot connected and paired, or the warm-up time is over.
        const auto warmStart = Clock::now();
        if (result == 0 && !crowd.Run(warmStart + std::chrono::seconds(o.warmupSeconds), [&] {
                return crowd.Started() == o.clients && crowd.InMatch() >= o.clients - o.clients % 2;
            })) {
            result = 1;
        }
        const double warmup = std::chrono::duration<double>(Clock::now() - warmStart).count();
        std::printf("ramp-up %.1f s: %d of %d bots connected, %d in a match\n", warmup,
                    crowd.stats.connected, o.clients, crowd.InMatch());

        // The measured window.
        LoadTestStats& stats = crowd.stats;
        stats.relayMilliseconds.clear();
        const LoadTestStats before = stats;
        const auto start = Clock::now();
        const auto cpuBefore = serverPid != 0 ? ProcessUsage::Read(serverPid) : std::nullopt;
        int inMatchLow = crowd.InMatch();
        int inMatchHigh = inMatchLow;
        const auto end = start + std::chrono::seconds(o.seconds);
        auto nextSample = start + std::chrono::seconds(1);
        LoginProbes probes(address, o.port, key);
        std::optional<EnetFlooder> flooder;
        std::atomic<bool> stopFlood{false};
        std::thread floodThread;
        const EnetFlooder::Settings floodSettings = FloodSettings(o, address, key);
        if (result == 0 && o.flood) {
            flooder.emplace(floodSettings);
            if (!flooder->Open()) {
                std::cerr << "tolvena-loadtest: the flood's sockets cannot be opened\n";
                result = 1;
            } else {
                floodThread =
                    std::thread([&] { flooder->Run(std::chrono::seconds(o.seconds), stopFlood); });
            }
        }
        if (result == 0) {
            crowd.Run(end, [&] {
                probes.Update(Clock::now());
                if (Clock::now() >= nextSample) {
                    nextSample += std::chrono::seconds(1);
                    const int now = crowd.InMatch();
                    inMatchLow = std::min(inMatchLow, now);
                    inMatchHigh = std::max(inMatchHigh, now);
                }
                return false;
            });
        }
        const auto stop = Clock::now();
        stopFlood = true;
        if (floodThread.joinable()) {
            floodThread.join();
        }
        const auto cpuAfter = serverPid != 0 ? ProcessUsage::Read(serverPid) : std::nullopt;
        const double elapsed = std::chrono::duration<double>(stop - start).count();
        const int lost = stats.Lost(stop - std::chrono::seconds(2));

        const auto& relay = stats.relayMilliseconds;
        const int relayed = stats.movesRelayed - before.movesRelayed;
        const int sent = stats.messagesSent - before.messagesSent;
        std::printf("window %.1f s: bots in a match %d-%d (%d-%d matches)\n", elapsed, inMatchLow,
                    inMatchHigh, inMatchLow / 2, inMatchHigh / 2);
        std::printf("matches started %d, finished %d, rounds scored %d, reshuffles %d\n",
                    (stats.matchesStarted - before.matchesStarted) / 2,
                    (stats.matchesFinished - before.matchesFinished) / 2,
                    (stats.roundsScored - before.roundsScored) / 2,
                    stats.reshuffles - before.reshuffles);
        std::printf("messages from bots %d (%.0f/s), moves relayed %d (%.0f/s)\n", sent,
                    static_cast<double>(sent) / elapsed, relayed,
                    static_cast<double>(relayed) / elapsed);
        std::printf("relay ms: p50 %.3f  p90 %.3f  p99 %.3f  max %.3f  (%zu samples)\n",
                    Percentile(relay, 0.5), Percentile(relay, 0.9), Percentile(relay, 0.99),
                    Percentile(relay, 1.0), relay.size());
        std::printf("refused moves %d, out of sequence %d, lost %d, disconnects %d\n", stats.errors,
                    stats.outOfSequence, lost, stats.disconnects);
        const auto& logins = probes.milliseconds;
        std::printf(
            "honest logins during the window %zu, failed %d; login ms: p50 %.1f  p99 %.1f  "
            "max %.1f\n",
            logins.size(), probes.Failed(), Percentile(logins, 0.5), Percentile(logins, 0.99),
            Percentile(logins, 1.0));
        if (flooder) {
            PrintFlood(floodSettings, flooder->Sent(), elapsed);
        }
        if (cpuBefore && cpuAfter) {
            const double cpu = cpuAfter->cpuSeconds - cpuBefore->cpuSeconds;
            std::printf(
                "server cpu %.2f%% of one core (%.2f s in %.1f s), rss %.1f MB (peak %.1f MB)\n",
                100.0 * cpu / elapsed, cpu, elapsed, static_cast<double>(cpuAfter->rssKb) / 1024.0,
                static_cast<double>(cpuAfter->peakRssKb) / 1024.0);
        } else if (serverPid != 0) {
            std::printf("server cpu: /proc/%d cannot be read\n", serverPid);
        }
        std::printf("load average %s\n", LoadAverage().c_str());
        // The ends of matches decided by the window's last moves are still on their way.
        crowd.Run(
            Clock::now() + std::chrono::seconds(1), [] { return false; }, false);
        std::printf("whole run: matches finished %d, bots identified %d\n",
                    stats.matchesFinished / 2, stats.identified);
        if (stats.connected < o.clients || stats.errors != 0 || stats.outOfSequence != 0 ||
            lost != 0 || stats.disconnects != 0 || probes.Failed() != 0 ||
            (o.identity && stats.identified < o.clients)) {
            result = 1;
        }
    }
    if (!o.spawn.empty()) {
        const int code = StopServer(serverPid);
        if (code != 0) {
            std::printf("server exit status %d\n", code);
            result = 1;
        }
    }
    if (!o.dataDir.empty()) {
        const std::filesystem::path journal = std::filesystem::path(o.dataDir) / kServerJournalFile;
        std::error_code ec;
        if (std::filesystem::exists(journal, ec)) {
            std::printf("results left unwritten in %s\n", journal.c_str());
            result = 1;
        } else {
            std::printf("journal: every result written\n");
        }
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    CommandLine line("tolvena-loadtest");
    if (auto status = line.Finish(Parse(argc, argv, line, options), kUsage)) {
        return *status;
    }
    Log::SetLevel(LogLevel::Warning);
    // A flood beside bots needs a server this program starts; otherwise it runs alone.
    // A flood beside bots needs a server to measure (--spawn or --server-pid); otherwise it runs
    // alone.
    const bool floodOnly = options.flood && options.spawn.empty() && options.serverPid == 0;
    return floodOnly ? RunFlood(options) : RunLoad(options);
}
