/*
 * Builds one seat per bot, each with its own driver, store, random source and client, and steps
 * the seats in turn on the calling thread. The constructor loads each scene and hooks the client's
 * callbacks. All seats share one map of moves in flight: a send stamps an entry, and the receipt
 * in another seat's client turns it into a latency. Run repeats Step until Done or the deadline,
 * and Result then adds up the counters that the bots kept.
 */
#include "tools/BotRunner.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <thread>

#include "backends/headless/HeadlessDriver.h"
#include "backends/store/MemoryPreferenceStore.h"
#include "frontend/SettingsKeys.h"
#include "online/GameClient.h"
#include "online/MessageJson.h"
#include "online/MultiplayerScene.h"
#include "platform/DeploymentConfig.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/RandomSource.h"
#include "tools/OnlineBot.h"

// Bot names follow the lobby's rule: letters only.
std::string BotRunner::BotName(int index) {
    std::string name = "Bot ";
    // Base 26 with the lowest digit first, so names stay distinct: 0 gives "Bot A", 25 "Bot Z", 26
    // "Bot AB" and 27 "Bot BB". The do-while makes index 0 yield a letter too.
    int n = index;
    do {
        name += static_cast<char>('A' + n % 26);
        n /= 26;
    } while (n > 0);
    return name;
}

namespace {

std::string FileName(std::string name) {
    std::replace(name.begin(), name.end(), ' ', '-');
    return name;
}

}  // namespace

// Members are destroyed in reverse order, so the bot goes before the driver, and the driver before
// the store, random source and deployment that its scene was given pointers to. The client pointer
// is borrowed from that scene.
struct BotRunner::Seat {
    MemoryPreferenceStore store;
    SeededRandom random{1};
    DeploymentConfig deployment;
    HeadlessDriver driver;
    GameClient* client = nullptr;
    std::unique_ptr<OnlineBot> bot;
    std::ofstream record;
};

double BotRunner::Report::Percentile(double p) const {
    if (latenciesMs.empty()) {
        return 0.0;
    }
    std::vector<double> sorted = latenciesMs;
    std::sort(sorted.begin(), sorted.end());
    // With 10 samples, p = 95 gives 9.5, rounded up to rank 10, the largest. p = 0 gives rank 0,
    // which the clamp lifts to 1, the smallest.
    const double rank = std::ceil(p / 100.0 * static_cast<double>(sorted.size()));
    const auto index =
        static_cast<std::size_t>(std::clamp(rank, 1.0, static_cast<double>(sorted.size())));
    return sorted[index - 1];
}

BotRunner::BotRunner(Options options, EndpointFactory makeEndpoint) : options_(std::move(options)) {
    for (int i = 0; i < options_.count; ++i) {
        auto seat = std::make_unique<Seat>();
        // Bots of one run get neighbouring seeds, and runs with neighbouring seeds do not overlap
        // below 1000003 bots: seed 1 starts at 1000003, seed 2 at 2000006.
        seat->random.Reseed(options_.seed * 1000003u + static_cast<std::uint64_t>(i));
        seat->deployment.serverAddress = options_.address;
        seat->deployment.serverPort = options_.port;
        seat->deployment.connectionKey = options_.key;
        seat->store.SetInt(SettingsKeys::Sound, 0);
        GameClient::Services services;
        services.store = &seat->store;
        services.deployment = &seat->deployment;
        services.random = &seat->random;
        services.makeEndpoint = makeEndpoint;
        services.protocol = options_.protocol;
        if (!options_.dataDir.empty()) {
            services.dataFolder =
                std::filesystem::path(options_.dataDir) / FileName(BotName(options_.firstName + i));
            // The error_code overload reports a failure without throwing, and the seat is built
            // either way.
            std::error_code error;
            std::filesystem::create_directories(services.dataFolder, error);
        }
        services.presentIdentity = !options_.identityDir.empty();
        if (services.presentIdentity) {
            services.identityFolder = IdentityFolder(i);
            std::error_code error;
            std::filesystem::create_directories(services.identityFolder, error);
        }
        RegisterMultiplayerScene(seat->driver.Registry(), services);
        seat->driver.LoadScene("MultiplayerScene");
        // This frame runs between loading the scene and looking up its client. It is not counted
        // in virtualSeconds_.
        seat->driver.Step(options_.frameSeconds);
        seat->client = seat->driver.Find("GameClient")->GetBehaviour<GameClient>();
        // The bot draws from the same random source as its client's services, so the two share one
        // sequence.
        seat->bot = std::make_unique<OnlineBot>(*seat->client, seat->driver, options_.level,
                                                seat->random, BotName(options_.firstName + i));
        seat->bot->frameSeconds = options_.frameSeconds;
        seat->bot->thinkSeconds = static_cast<float>(options_.thinkMs) / 1000.0f;
        seat->bot->dropAfter = options_.dropAfter;
        if (!options_.recordDir.empty()) {
            seat->record.open(RecordPath(i), std::ios::out | std::ios::trunc);
            if (!seat->record) {
                Log::Warning("bot: cannot write " + RecordPath(i).string());
            }
            // The stream lives in the heap-allocated seat, so this pointer stays good when the
            // seat is moved into seats_.
            std::ofstream* out = &seat->record;
            seat->client->OnMessage([out](std::span<const std::uint8_t> message, int protocol) {
                *out << MessageJson::Decode(message, protocol) << '\n';
                // Flushed per message, so the lines received so far do not wait in the stream's
                // buffer.
                out->flush();
            });
        }
        GameClient* client = seat->client;
        seat->client->OnMoveSent([this, client](NetworkTags tag, const std::string& card) {
            // The game id tells apart matches running at the same time. Sending the same card with
            // the same tag again in one game restarts its stamp.
            inFlight_[{client->GameId(), static_cast<int>(tag), card}] =
                std::chrono::steady_clock::now();
        });
        seat->client->OnMoveReceived([this, client](NetworkTags tag, const std::string& card) {
            auto it = inFlight_.find({client->GameId(), static_cast<int>(tag), card});
            // A move by an opponent outside this runner was never stamped, so it gives no sample.
            if (it == inFlight_.end()) {
                return;
            }
            const auto elapsed = std::chrono::steady_clock::now() - it->second;
            latenciesMs_.push_back(std::chrono::duration<double, std::milli>(elapsed).count());
            inFlight_.erase(it);
        });
        seats_.push_back(std::move(seat));
    }
}

// Defined here because the header only declares Seat, and unique_ptr needs the complete type to
// delete it.
BotRunner::~BotRunner() = default;

// The index counts within this runner: with firstName 2, index 1 gives "Bot-D.jsonl".
std::filesystem::path BotRunner::RecordPath(int index) const {
    return std::filesystem::path(options_.recordDir) /
           (FileName(BotName(options_.firstName + index)) + ".jsonl");
}

std::filesystem::path BotRunner::IdentityFolder(int index) const {
    if (options_.identityDir.empty()) {
        return {};
    }
    return std::filesystem::path(options_.identityDir) /
           FileName(BotName(options_.firstName + index));
}

// The index is not checked; it must lie in 0 to Count() - 1.
GameClient& BotRunner::Client(int i) const {
    return *seats_[static_cast<std::size_t>(i)]->client;
}

OnlineBot& BotRunner::Bot(int i) const {
    return *seats_[static_cast<std::size_t>(i)]->bot;
}

void BotRunner::Step() {
    for (auto& seat : seats_) {
        OnlineBot& bot = *seat->bot;
        // Abandoned matches use up the quota as well: with matches = 3, two finished and one
        // abandoned stop further requests.
        bot.wantMatch = bot.matchesFinished + bot.matchesAbandoned < options_.matches;
        bot.Act();
        seat->driver.Step(options_.frameSeconds);
    }
    // Added once per round of seats, since all bots live through the same frame.
    virtualSeconds_ += options_.frameSeconds;
}

// A single disconnect also ends a bot's part, even with matches still to play.
bool BotRunner::Finished(const Seat& seat) const {
    const OnlineBot& bot = *seat.bot;
    return bot.matchesFinished + bot.matchesAbandoned >= options_.matches || bot.disconnects > 0;
}

const BotRunner::Seat* BotRunner::Stranded() const {
    // With an odd crowd the last bot may wait for ever; a lone bot may still meet a person.
    if (seats_.size() < 2) {
        return nullptr;
    }
    const Seat* left = nullptr;
    for (const auto& seat : seats_) {
        if (Finished(*seat)) {
            continue;
        }
        // A second unfinished bot means that the two can still meet.
        if (left != nullptr) {
            return nullptr;
        }
        left = seat.get();
    }
    if (left == nullptr) {
        return nullptr;
    }
    const GameClient::GameState state = left->client->State();
    // A last bot in the middle of a match is not stranded, so the run goes on until that match
    // ends.
    const bool waiting =
        state == GameClient::GameState::FindMatch || state == GameClient::GameState::waitingMatch;
    return waiting ? left : nullptr;
}

bool BotRunner::Done() const {
    return Stranded() != nullptr ||
           std::all_of(seats_.begin(), seats_.end(),
                       [this](const auto& seat) { return Finished(*seat); });
}

void BotRunner::Run(std::chrono::milliseconds limit, const std::function<void()>& between) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto deadline = start + limit;
    const double startVirtual = virtualSeconds_;
    while (!Done() && Clock::now() < deadline) {
        Step();
        if (between) {
            between();
        }
        if (options_.timeScale > 0.0) {
            // Measured from the start, not from the last frame, so a slow frame is caught up by
            // shorter sleeps. At timeScale 4, 240 frames of 1/60 s are 4 virtual seconds and end 1
            // real second after the start.
            const double real = (virtualSeconds_ - startVirtual) / options_.timeScale;
            std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>(real)));
        }
    }
}

BotRunner::Report BotRunner::Result() const {
    Report report;
    for (const auto& seat : seats_) {
        const OnlineBot& bot = *seat->bot;
        report.matchesFinished += bot.matchesFinished;
        report.errors += bot.matchesAbandoned + bot.disconnects;
        // A stranded bot had nobody left to play, so its missing matches are not counted as an
        // error.
        if (!Finished(*seat) && seat.get() != Stranded()) {
            ++report.errors;  // ran out of time
        }
    }
    report.latenciesMs = latenciesMs_;
    return report;
}
