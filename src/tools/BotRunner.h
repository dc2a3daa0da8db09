#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/NetworkEndpoint.h"

class OnlineBot;
class GameClient;

// Runs a crowd of headless online players against one game server: each bot is a real
// GameClient scene on the headless backend, played by an OnlineBot, on the calling thread.
// Every bot plays its matches one after the other; the runner also times the moves: from the
// steady-clock moment one bot sends a draw or discard to the moment its opponent's client
// receives it.
class BotRunner {
  public:
    struct Options {
        std::string address = "127.0.0.1";
        int port = 15500;
        std::string key;
        int count = 2;
        int matches = 1;
        int level = 3;
        std::uint64_t seed = 1;
        // Virtual time of one frame step.
        float frameSeconds = 1.0f / 60.0f;
        // Run() keeps the bots' clock this many times faster than the wall clock, so they
        // play at a person's pace (1) or faster; 0 runs them as fast as the machine goes.
        double timeScale = 1.0;
        // The newest protocol the bots speak (1 or 2).
        int protocol = 2;
        // Each bot's pause before each of its moves, in the bots' clock.
        int thinkMs = 0;
        // Each bot drops its connection once after this many of its own moves (0: never).
        int dropAfter = 0;
        // One file of JSON lines per bot here, every message it receives (empty: none).
        std::string recordDir;
        // Each bot keeps its resume token in a folder of its own here (empty: in memory).
        std::string dataDir;
        // Each bot keeps its lasting identity in a folder of its own here, so that repeated
        // runs are the same players (empty: the bots play unrated).
        std::string identityDir;
        // The bots take the names from this index on (BotName), so that runs side by side
        // against one service keep apart names.
        int firstName = 0;
    };

    struct Report {
        int matchesFinished = 0;
        int errors = 0;  // matches abandoned, lost connections, bots that did not finish in time
        std::vector<double> latenciesMs;
        // Percentile p (0..100) of the latencies, nearest rank; 0 without samples.
        double Percentile(double p) const;
    };

    using EndpointFactory = std::function<std::unique_ptr<NetworkEndpoint>()>;

    BotRunner(Options options, EndpointFactory makeEndpoint);
    ~BotRunner();
    BotRunner(const BotRunner&) = delete;
    BotRunner& operator=(const BotRunner&) = delete;

    // One frame for every bot.
    void Step();
    // Every bot has played its matches, or the only one left waits alone for an opponent.
    bool Done() const;
    // Steps until done or until the wall-clock limit, paced by Options::timeScale; `between`
    // runs after every frame (an in-process server's poll).
    void Run(std::chrono::milliseconds limit, const std::function<void()>& between = {});
    Report Result() const;

    int Count() const { return static_cast<int>(seats_.size()); }
    // The bots' clock: frames stepped times the frame time.
    double VirtualSeconds() const { return virtualSeconds_; }
    GameClient& Client(int i) const;
    // The bot's name, and its record file when recording.
    static std::string BotName(int index);
    // The folder of the bot's identity (empty without an identity folder).
    std::filesystem::path IdentityFolder(int index) const;
    std::filesystem::path RecordPath(int index) const;
    OnlineBot& Bot(int i) const;

  private:
    struct Seat;
    using MoveKey = std::tuple<std::int32_t, int, std::string>;

    bool Finished(const Seat& seat) const;
    // The one bot still playing when it waits in the lobby with nobody left to meet, or none.
    const Seat* Stranded() const;

    Options options_;
    std::vector<std::unique_ptr<Seat>> seats_;
    std::map<MoveKey, std::chrono::steady_clock::time_point> inFlight_;
    std::vector<double> latenciesMs_;
    double virtualSeconds_ = 0.0;
};
