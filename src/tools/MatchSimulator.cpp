#include "tools/MatchSimulator.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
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

// Seeds of one worker's random sources, spread so that workers and sources do not overlap.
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

// One worker: one engine, one scene, matches played one after another.
class Worker {
  public:
    Worker(const MatchSimulator::Options& options, int index)
        : options_(options),
          deckRandom_(Mix(options.seed, static_cast<std::uint64_t>(index) * 2)),
          humanRandom_(Mix(options.seed, static_cast<std::uint64_t>(index) * 2 + 1)) {
        driver_.Registry().Register("GameScene", [this](Scene& scene) {
            SceneController::Services services;
            services.store = &store_;
            services.ads = &ads_;
            services.random = &deckRandom_;
            match_ = &BuildGameScene(scene, services);
            match_->onRoundScored = [this](const SceneController& m) { RoundScored(m); };
        });
    }

    // Plays matches while `claim` hands out match numbers.
    void Run(std::atomic<int>& claim, MatchSimulator::Result& out) {
        result_ = &out;
        while (claim.fetch_add(1) < options_.matches) {
            PlayOneMatch();
            if (!out.fault.empty()) {
                return;
            }
        }
    }

  private:
    void OpenScene() {
        WriteSettings(store_, options_);
        store_.SetInt(SettingsKeys::TotalPointsPlayer, 0);
        store_.SetInt(SettingsKeys::TotalPointsCpu, 0);
        store_.Save();
        driver_.LoadScene("GameScene");
        driver_.Step(options_.frameTime);
        human_.emplace(*match_, driver_, options_.humanLevel, humanRandom_);
        audit_.emplace(*match_);
    }

    void PlayOneMatch() {
        if (match_ == nullptr) {
            OpenScene();
        }
        roundsThisMatch_ = 0;
        long frames = 0;
        // A match ends when its winner is shown; the automatic player then goes on to the next.
        while (match_->gameState != GameState::GameOver) {
            human_->Act();
            driver_.Step(options_.frameTime);
            ++frames;
            if (options_.audit) {
                std::string fault = audit_->Check();
                if (!fault.empty()) {
                    result_->fault = fault;
                    return;
                }
            }
            if (frames > options_.maxFramesPerMatch) {
                result_->abandoned += 1;
                result_->frames += frames;
                match_ = nullptr;  // a fresh scene for the next match
                return;
            }
        }
        const auto winner = match_->playerWhoWinMatch == SceneController::TurnGame::SinglePlayer
                                ? MatchSimulator::Human
                                : MatchSimulator::Cpu;
        result_->wins[winner] += 1;
        result_->matches += 1;
        result_->rounds += roundsThisMatch_;
        if (result_->matches == 1 || roundsThisMatch_ < result_->minRounds) {
            result_->minRounds = roundsThisMatch_;
        }
        result_->maxRounds = std::max(result_->maxRounds, roundsThisMatch_);
        // Out of the match-over and matches-won panels, into the next match's shuffle.
        for (int i = 0; i < 100000 && match_->gameState != GameState::Shuffling; ++i) {
            human_->Act();
            driver_.Step(options_.frameTime);
            ++frames;
            if (options_.audit) {
                std::string fault = audit_->Check();
                if (!fault.empty()) {
                    result_->fault = fault;
                    return;
                }
            }
        }
        result_->frames += frames;
    }

    void RoundScored(const SceneController& m) {
        audit_->RoundScored();
        roundsThisMatch_ += 1;
        const int side = m.playerWhoCloseGame == SceneController::TurnGame::SinglePlayer
                             ? MatchSimulator::Human
                             : MatchSimulator::Cpu;
        result_
            ->closes[static_cast<std::size_t>(side)][static_cast<std::size_t>(m.closeGameType)] +=
            1;
    }

    const MatchSimulator::Options& options_;
    MemoryPreferenceStore store_;
    ScriptedAdService ads_;
    SeededRandom deckRandom_;
    SeededRandom humanRandom_;
    HeadlessDriver driver_;
    SceneController* match_ = nullptr;
    std::optional<AutoPlayer> human_;
    std::optional<MatchAudit> audit_;
    MatchSimulator::Result* result_ = nullptr;
    int roundsThisMatch_ = 0;
};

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
    for (std::size_t s = 0; s < 2; ++s) {
        into.wins[s] += part.wins[s];
        for (std::size_t k = 0; k < 3; ++k) {
            into.closes[s][k] += part.closes[s][k];
        }
    }
    if (into.fault.empty()) {
        into.fault = part.fault;
    }
}

}  // namespace

MatchSimulator::Result MatchSimulator::Run(const Options& options) {
    const int jobs = std::max(1, std::min(options.jobs, options.matches));
    std::atomic<int> claim{0};
    std::vector<Result> parts(static_cast<std::size_t>(jobs));
    const auto start = std::chrono::steady_clock::now();
    if (jobs == 1) {
        Worker worker(options, 0);
        worker.Run(claim, parts[0]);
    } else {
        std::vector<std::thread> threads;
        for (int j = 0; j < jobs; ++j) {
            threads.emplace_back([&, j] {
                Worker worker(options, j);
                worker.Run(claim, parts[static_cast<std::size_t>(j)]);
            });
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
