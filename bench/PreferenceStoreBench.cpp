// Cost of the settings store's operations on a full set of keys: a typed read, a write
// followed by a save (what the options screen does on every slider step) and opening the file.
// Runs in a fresh folder under $TMPDIR (or /tmp); the save figure depends on that file system.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "backends/store/JsonPreferenceStore.h"
#include "backends/store/MemoryPreferenceStore.h"
#include "frontend/SettingsKeys.h"
#include "platform/Log.h"

namespace fs = std::filesystem;

namespace {

class BenchFolder {
  public:
    BenchFolder() {
        std::string pattern = (fs::temp_directory_path() / "tolvena-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path = pattern;
        }
    }
    ~BenchFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

void Fill(PreferenceStore& store) {
    using namespace SettingsKeys;
    store.SetString(Lang, "es");
    store.SetFloat(Velocity, 0.5f);
    store.SetFloat(Difficulty, 0.3f);
    store.SetFloat(CloseValue, 4.0f);
    for (auto key : {Sound, RankValue, MeldsValue, ColorValue, SixCardsValue, InitConf}) {
        store.SetInt(key, 1);
    }
    for (auto key : {SuitValue, FreeValue, AspectRatio}) {
        store.SetInt(key, 0);
    }
    store.SetInt(DeckSize, 48);
    store.SetInt(TypeJoker, 2);
    store.SetString(PlayerName, "Jugador");
    store.SetInt(PlayerWinsOnline, 12);
    store.SetInt(PlayerLosesOnline, 9);
    store.SetInt(TotalPointsPlayer, 57);
    store.SetInt(TotalPointsCpu, -23);
    store.SetInt(TotalWinMatchesPlayer, 4);
    store.SetInt(TotalWinMatchesCpu, 6);
    store.Save();
}

void BM_JsonGetFloat(benchmark::State& state) {
    BenchFolder folder;
    JsonPreferenceStore store(folder.path);
    Fill(store);
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.GetFloat(SettingsKeys::Velocity, 0.5f));
    }
}
BENCHMARK(BM_JsonGetFloat);

// One slider step: a changed float, then a durable save.
void BM_JsonSetFloatAndSave(benchmark::State& state) {
    BenchFolder folder;
    JsonPreferenceStore store(folder.path);
    Fill(store);
    float value = 0.0f;
    for (auto _ : state) {
        value += 0.001f;
        store.SetFloat(SettingsKeys::Velocity, value);
        store.Save();
    }
    if (!store.LastSaveSucceeded()) {
        state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_JsonSetFloatAndSave)->Unit(benchmark::kMicrosecond);

// A write of the value already stored, then a save: nothing reaches the disk.
void BM_JsonUnchangedSave(benchmark::State& state) {
    BenchFolder folder;
    JsonPreferenceStore store(folder.path);
    Fill(store);
    for (auto _ : state) {
        store.SetFloat(SettingsKeys::Velocity, 0.5f);
        store.Save();
    }
}
BENCHMARK(BM_JsonUnchangedSave);

void BM_JsonOpen(benchmark::State& state) {
    BenchFolder folder;
    {
        JsonPreferenceStore store(folder.path);
        Fill(store);
    }
    for (auto _ : state) {
        JsonPreferenceStore store(folder.path);
        benchmark::DoNotOptimize(store.GetInt(SettingsKeys::DeckSize, 48));
    }
}
BENCHMARK(BM_JsonOpen)->Unit(benchmark::kMicrosecond);

void BM_MemorySetAndSave(benchmark::State& state) {
    MemoryPreferenceStore store;
    Fill(store);
    float value = 0.0f;
    for (auto _ : state) {
        value += 0.001f;
        store.SetFloat(SettingsKeys::Velocity, value);
        store.Save();
    }
}
BENCHMARK(BM_MemorySetAndSave);

}  // namespace

int main(int argc, char** argv) {
    Log::SetLevel(LogLevel::Error);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
