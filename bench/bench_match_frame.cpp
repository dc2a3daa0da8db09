// Speed of the match against the computer: one frame step of a running match (the controller,
// its cards and the engine's frame on the headless backend), and whole matches per second
// through the simulator on one core.
#include <benchmark/benchmark.h>

#include "ads/ScriptedAdService.h"
#include "backends/headless/HeadlessDriver.h"
#include "backends/store/MemoryPreferenceStore.h"
#include "frontend/SettingsKeys.h"
#include "match/GameScene.h"
#include "match/SceneController.h"
#include "platform/RandomSource.h"
#include "support/AllocationCounter.h"
#include "tools/AutoPlayer.h"
#include "tools/MatchSimulator.h"

namespace {

// A match of Extreme against an automatic Extreme player that goes on from match to match.
struct RunningMatch {
    explicit RunningMatch(Vec2i screen = {1136, 640}) {
        driver.Resize(screen);
        store.SetFloat(SettingsKeys::Difficulty, 0.45f);
        store.SetInt(SettingsKeys::Sound, 0);
        driver.Registry().Register("GameScene", [this](Scene& scene) {
            SceneController::Services services;
            services.store = &store;
            services.ads = &ads;
            services.random = &random;
            match = &BuildGameScene(scene, services);
        });
        driver.LoadScene("GameScene");
        driver.Step(kDt);
        human = std::make_unique<AutoPlayer>(*match, driver, 4, humanRandom);
        // Into the first round's play.
        for (int i = 0; i < 600; ++i) {
            Frame();
        }
    }

    void Frame() {
        human->Act();
        driver.Step(kDt);
    }

    static constexpr float kDt = 1.0f / 60.0f;
    MemoryPreferenceStore store;
    ScriptedAdService ads;
    SeededRandom random{1};
    SeededRandom humanRandom{2};
    HeadlessDriver driver;
    SceneController* match = nullptr;
    std::unique_ptr<AutoPlayer> human;
};

void BM_MatchFrame(benchmark::State& state) {
    RunningMatch m;
    for (auto _ : state) {
        m.Frame();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("frames of a running match at 60 fps");
}
BENCHMARK(BM_MatchFrame);

// The controller's own frame step in the play of a round, without the engine around it.
void BM_ControllerUpdatePlaying(benchmark::State& state) {
    RunningMatch m;
    while (m.match->State() != SceneController::GameState::Playing) {
        m.Frame();
    }
    for (auto _ : state) {
        m.match->Update(0.0f);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ControllerUpdatePlaying);

// A frame of the table at rest on the human's turn, on a wide window (0) or an upright one (1):
// nothing moves and nothing is pressed, so the layout's shape check must find nothing to do.
void BM_RestingTableFrame(benchmark::State& state) {
    RunningMatch m(state.range(0) == 0 ? Vec2i{1136, 640} : Vec2i{720, 1280});
    for (int i = 0; i < 20000; ++i) {
        const SceneController& c = *m.match;
        if (c.State() == SceneController::GameState::Playing &&
            c.Turn() == SceneController::TurnGame::SinglePlayer && !c.CheckAnimations()) {
            break;
        }
        m.Frame();
    }
    m.driver.Step(RunningMatch::kDt, 60);  // every pool at its working size
    long long frames = 0;
    const long long before = gAllocations.load();
    for (auto _ : state) {
        m.driver.Step(RunningMatch::kDt);
        ++frames;
    }
    state.counters["allocs/frame"] =
        static_cast<double>(gAllocations.load() - before) / static_cast<double>(frames);
    state.counters["tall"] = m.match->Layout().Tall() ? 1 : 0;
}
BENCHMARK(BM_RestingTableFrame)->Arg(0)->Arg(1);

void BM_SimulatedMatches(benchmark::State& state) {
    MatchSimulator::Options o;
    o.humanLevel = 4;
    o.cpuLevel = 4;
    o.matches = static_cast<int>(state.range(0));
    o.jobs = 1;
    long matches = 0;
    std::uint64_t seed = 1;
    for (auto _ : state) {
        o.seed = seed++;
        const MatchSimulator::Result r = MatchSimulator::Run(o);
        matches += r.matches;
        benchmark::DoNotOptimize(r.rounds);
    }
    state.counters["matches/s"] =
        benchmark::Counter(static_cast<double>(matches), benchmark::Counter::kIsRate);
    state.SetLabel("Extreme against Extreme, one core");
}
BENCHMARK(BM_SimulatedMatches)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
