// Cost of the front-end screens on the headless engine: building each scene with its first
// frame (what a scene change costs the player), and one running frame of the options screen
// (seven toggles and three groups compared) and of the rules screen while it scrolls (every
// line placed again).
#include <benchmark/benchmark.h>

#include "backends/headless/HeadlessDriver.h"
#include "backends/store/MemoryPreferenceStore.h"
#include "frontend/FrontendScenes.h"
#include "frontend/SettingsKeys.h"

namespace {

struct Fixture {
    Fixture() {
        store.SetString(SettingsKeys::Lang, "es");
        store.SetInt(SettingsKeys::InitConf, 1);
        RegisterFrontendScenes(driver.Registry(), {&store, nullptr});
    }
    MemoryPreferenceStore store;
    HeadlessDriver driver;
};

void BM_SceneBuildAndFirstFrame(benchmark::State& state, const char* scene) {
    Fixture f;
    for (auto _ : state) {
        f.driver.LoadScene(scene);
        f.driver.Step();
        benchmark::DoNotOptimize(f.driver.CurrentScene());
    }
}
BENCHMARK_CAPTURE(BM_SceneBuildAndFirstFrame, MainScene, "MainScene");
BENCHMARK_CAPTURE(BM_SceneBuildAndFirstFrame, OptionsScene, "OptionsScene");
BENCHMARK_CAPTURE(BM_SceneBuildAndFirstFrame, RulesScene, "RulesScene");

void BM_OptionsFrame(benchmark::State& state) {
    Fixture f;
    f.driver.LoadScene("OptionsScene");
    f.driver.Step();
    for (auto _ : state) {
        f.driver.Step();
    }
}
BENCHMARK(BM_OptionsFrame);

void BM_RulesScrollingFrame(benchmark::State& state) {
    Fixture f;
    f.driver.LoadScene("RulesScene");
    f.driver.Step();
    float direction = -1.0f;
    int frame = 0;
    for (auto _ : state) {
        // Down through the text and back, one wheel notch a frame.
        if (++frame % 40 == 0) {
            direction = -direction;
        }
        f.driver.ScrollWheel(direction);
        f.driver.Step();
    }
}
BENCHMARK(BM_RulesScrollingFrame);

}  // namespace

BENCHMARK_MAIN();
