#include "tools/MatchSimulator.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "ads/ScriptedAdService.h"
#include "backends/headless/HeadlessDriver.h"
#include "backends/store/MemoryPreferenceStore.h"
#include "frontend/SettingsKeys.h"
#include "match/GameScene.h"
#include "match/SceneController.h"
#include "platform/RandomSource.h"
#include "tools/AutoPlayer.h"
#include "tools/MatchAudit.h"

namespace {

using GameState = SceneController::GameState;

// A splitmix of the run's seed and a salt: the seed of one random source of one match.
std::uint64_t Mix(std::uint64_t seed, std::uint64_t salt) {
    std::uint64_t z = seed + 0x9e3779b97f4a7c15ull * (salt + 1);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

void WriteSettings(PreferenceStore& store, const MatchSimulator::Options& o) {
    namespace K = SettingsKeys;
    // The level is stored as the options slider does: tenths, read back truncated.
    store.SetFloat(K::Difficulty, static_cast<float>(o.cpuLevel) / 10.0f + 0.01f);
    store.SetInt(K::DeckSize, o.deckSize);
    store.SetInt(K::TypeJoker, o.typeJoker);
    store.SetFloat(K::CloseValue, static_cast<float>(o.closeLimit));
    store.SetInt(K::SixCardsValue, o.sixCards);
    store.SetInt(K::Sound, 0);
    store.SetFloat(K::Velocity, 1.0f);
    store.SetString(K::Lang, "en");
    store.SetInt(K::FreeValue, o.manualOrder ? 1 : 0);
    store.Save();
}

// One match on a table of its own: engine, scene, settings, ads and random sources, so that
// nothing of an earlier match (the computer's knowledge, the deal's turn, the ad service) is
// carried into it.
class MatchTable {
  public:
    MatchTable(const MatchSimulator::Options& options, int number)
        : options_(options),
          deckRandom_(Mix(options.seed, static_cast<std::uint64_t>(number) * 2)),
          humanRandom_(Mix(options.seed, static_cast<std::uint64_t>(number) * 2 + 1)) {
        driver_.Registry().Register("GameScene", [this](Scene& scene) {
            SceneController::Services services;
            services.store = &store_;
            services.ads = &ads_;
            services.random = &deckRandom_;
            match_ = &BuildGameScene(scene, services);
            match_->OnRoundScored([this](const SceneController& m) { RoundScored(m); });
        });
        WriteSettings(store_, options_);
        driver_.LoadScene("GameScene");
        driver_.Step(options_.frameTime);
        // The game hands the deal to the other side at every round, across matches, so a player
        // who plays on meets both first dealers; a new scene always lets the human receive first.
        humanDealsFirst_ = number % 2 == 1;
        match_->SetPlayerIsDealer(humanDealsFirst_);
        human_.emplace(*match_, driver_, options_.humanLevel, humanRandom_);
        audit_.emplace(*match_);
    }

    MatchTable(const MatchTable&) = delete;
    MatchTable& operator=(const MatchTable&) = delete;

    // Plays until the winner is shown.
    MatchSimulator::Result Play() {
        while (match_->State() != GameState::GameOver) {
            human_->Act();
            driver_.Step(options_.frameTime);
            ++result_.frames;
            if (options_.audit) {
                std::string fault = audit_->Check();
                if (!fault.empty()) {
                    result_.fault = std::move(fault);
                    return result_;
                }
            }
            if (result_.frames > options_.maxFramesPerMatch) {
                result_.abandoned = 1;
                return result_;
            }
        }
        const auto winner = match_->Winner() == SceneController::TurnGame::SinglePlayer
                                ? MatchSimulator::Human
                                : MatchSimulator::Cpu;
        result_.wins[winner] = 1;
        result_.matches = 1;
        result_.minRounds = result_.maxRounds = static_cast<int>(result_.rounds);
        result_.humanDealtFirst = humanDealsFirst_ ? 1 : 0;
        return result_;
    }

  private:
    void RoundScored(const SceneController& m) {
        audit_->RoundScored();
        result_.rounds += 1;
        const int side = m.Closer() == SceneController::TurnGame::SinglePlayer
                             ? MatchSimulator::Human
                             : MatchSimulator::Cpu;
        result_.closes[static_cast<std::size_t>(side)][static_cast<std::size_t>(m.CloseKind())] +=
            1;
        const int human = m.PlayerHand().roundPoints;
        const int cpu = m.RivalHand().roundPoints;
        result_.roundPoints[MatchSimulator::Human] += human;
        result_.roundPoints[MatchSimulator::Cpu] += cpu;
        if (human != cpu) {
            result_.roundsWon[human < cpu ? MatchSimulator::Human : MatchSimulator::Cpu] += 1;
        }
    }

    const MatchSimulator::Options& options_;
    MemoryPreferenceStore store_;
    ScriptedAdService ads_;
    SeededRandom deckRandom_;
    SeededRandom humanRandom_;
    HeadlessDriver driver_;
    SceneController* match_ = nullptr;
    bool humanDealsFirst_ = false;
    std::optional<AutoPlayer> human_;
    std::optional<MatchAudit> audit_;
    MatchSimulator::Result result_;
};

// Adds one match, or a worker's matches, to a total. Every figure is a sum, a minimum or a
// maximum, so the total does not depend on which thread played which match.
void Merge(MatchSimulator::Result& into, const MatchSimulator::Result& part) {
    if (part.matches > 0) {
        into.minRounds =
            into.matches == 0 ? part.minRounds : std::min(into.minRounds, part.minRounds);
    }
    into.matches += part.matches;
    into.maxRounds = std::max(into.maxRounds, part.maxRounds);
    into.abandoned += part.abandoned;
    into.rounds += part.rounds;
    into.frames += part.frames;
    into.humanDealtFirst += part.humanDealtFirst;
    for (std::size_t s = 0; s < 2; ++s) {
        into.wins[s] += part.wins[s];
        into.roundsWon[s] += part.roundsWon[s];
        into.roundPoints[s] += part.roundPoints[s];
        for (std::size_t k = 0; k < 3; ++k) {
            into.closes[s][k] += part.closes[s][k];
        }
    }
    if (!part.fault.empty() && (into.fault.empty() || part.faultMatch < into.faultMatch)) {
        into.fault = part.fault;
        into.faultMatch = part.faultMatch;
    }
}

// Plays the matches that `next` hands out until none is left or a fault was found. Matches are
// claimed in order and every claimed match is played, so the fault of the lowest match number
// is always among those found.
void RunWorker(const MatchSimulator::Options& options, std::atomic<int>& next,
               std::atomic<bool>& faulted, MatchSimulator::Result& out) {
    while (!faulted.load()) {
        const int number = next.fetch_add(1);
        if (number >= options.matches) {
            return;
        }
        MatchTable table(options, number);
        MatchSimulator::Result one = table.Play();
        if (!one.fault.empty()) {
            one.faultMatch = number;
            faulted.store(true);
        }
        Merge(out, one);
    }
}

}  // namespace

MatchSimulator::Result MatchSimulator::Run(const Options& options) {
    const int jobs = std::max(1, std::min(options.jobs, options.matches));
    std::atomic<int> next{0};
    std::atomic<bool> faulted{false};
    std::vector<Result> parts(static_cast<std::size_t>(jobs));
    const auto start = std::chrono::steady_clock::now();
    if (jobs == 1) {
        RunWorker(options, next, faulted, parts[0]);
    } else {
        std::vector<std::thread> threads;
        for (int j = 0; j < jobs; ++j) {
            threads.emplace_back(
                [&, j] { RunWorker(options, next, faulted, parts[static_cast<std::size_t>(j)]); });
        }
        for (std::thread& t : threads) {
            t.join();
        }
    }
    Result total;
    for (const Result& part : parts) {
        Merge(total, part);
    }
    total.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return total;
}
