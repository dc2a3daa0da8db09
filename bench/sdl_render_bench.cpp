// Costs of the SDL backend: rasterising a card's SVG, finding a cached texture, and drawing
// whole frames with the software renderer (the off-screen path): 50 cards spread out, and the
// match table at rest and while the cards are dealt.

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "backends/sdl/SdlBackend.h"
#include "backends/sdl/SdlDrawer.h"
#include "backends/sdl/SdlTextureCache.h"
#include "backends/store/MemoryPreferenceStore.h"
#include "engine/Engine.h"
#include "frontend/DeckPreviewScene.h"
#include "match/GameScene.h"
#include "platform/RandomSource.h"

namespace {

std::unique_ptr<SdlBackend> Offscreen(int w, int h) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SdlBackendSettings settings;
    settings.window.width = w;
    settings.window.height = h;
    settings.window.offscreen = true;
    settings.assetDir = TOLVENA_ASSET_DIR;
    settings.audio = false;
    std::string error;
    return SdlBackend::Create(settings, error);
}

void BM_RasteriseCardSvg(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SdlSystem sdl;
    std::ifstream in(std::string(TOLVENA_ASSET_DIR) + "/Images/Cards/12O.svg");
    std::stringstream text;
    text << in.rdbuf();
    std::string svg = text.str();
    int h = static_cast<int>(state.range(0));
    for (auto _ : state) {
        SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
        SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, h * 123 / 186, h);
        SDL_RWclose(rw);
        benchmark::DoNotOptimize(s);
        SDL_FreeSurface(s);
    }
    state.SetLabel(std::to_string(h) + " px high");
}
BENCHMARK(BM_RasteriseCardSvg)->Arg(186)->Arg(372)->Arg(744)->Unit(benchmark::kMillisecond);

void BM_TextureCacheHit(benchmark::State& state) {
    auto backend = Offscreen(320, 200);
    SdlTextureCache& cache = backend->Textures();
    cache.Get("Images/Cards/7C", 123, 186);
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.Get("Images/Cards/7C", 123, 186));
    }
}
BENCHMARK(BM_TextureCacheHit);

void BM_DeckPreviewFrame(benchmark::State& state) {
    int w = static_cast<int>(state.range(0));
    int h = static_cast<int>(state.range(1));
    auto backend = Offscreen(w, h);
    Engine engine(*backend);
    engine.Registry().Register(DeckPreviewScene::kName,
                               [](Scene& s) { DeckPreviewScene::Build(s, {}); });
    engine.LoadScene(DeckPreviewScene::kName);
    engine.Frame(1.0f / 60.0f);  // textures are made in the first frame
    for (auto _ : state) {
        engine.Frame(1.0f / 60.0f);
    }
    state.SetLabel(std::to_string(w) + "x" + std::to_string(h) + ", 50 cards, software");
}
BENCHMARK(BM_DeckPreviewFrame)
    ->Args({1136, 640})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond);

// The match against the computer on an off-screen backend.
struct Table {
    Table(int w, int h) : backend(Offscreen(w, h)), engine(*backend) {
        engine.Registry().Register("GameScene", [this](Scene& scene) {
            SceneController::Services services;
            services.store = &store;
            services.random = &random;
            BuildGameScene(scene, services);
        });
        engine.LoadScene("GameScene");
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            engine.Frame(kDt);
        }
    }
    static constexpr float kDt = 1.0f / 60.0f;
    MemoryPreferenceStore store;
    SeededRandom random{7};
    std::unique_ptr<SdlBackend> backend;
    Engine engine;
};

std::string TableLabel(const benchmark::State& state) {
    return std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)) +
           (state.range(2) != 0 ? ", software, partial redraws" : ", software, whole frames");
}

// The dealt table waiting for the human's move: only the glows of the deck and the discard pile
// pulse. Third argument: partial redraws on or off.
void BM_TableAtRestFrame(benchmark::State& state) {
    Table t(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    t.backend->Drawer().SetPartialRedraw(state.range(2) != 0);
    t.Run(600);  // dealt, every picture made
    for (auto _ : state) {
        t.engine.Frame(Table::kDt);
    }
    state.SetLabel(TableLabel(state));
}
BENCHMARK(BM_TableAtRestFrame)
    ->ArgsProduct({{1136}, {640}, {0, 1}})
    ->ArgsProduct({{1920}, {1080}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The first three seconds of a match: the shuffle and the deal, cards moving and turning.
void BM_TableDealFrame(benchmark::State& state) {
    Table t(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    t.backend->Drawer().SetPartialRedraw(state.range(2) != 0);
    t.Run(180);  // the pictures of the deal are made once
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 180 == 0) {
            state.PauseTiming();
            t.engine.LoadScene("GameScene");
            t.engine.Frame(Table::kDt);
            state.ResumeTiming();
        }
        t.engine.Frame(Table::kDt);
    }
    state.SetLabel(TableLabel(state));
}
BENCHMARK(BM_TableDealFrame)
    ->ArgsProduct({{1136}, {640}, {0, 1}})
    ->ArgsProduct({{1920}, {1080}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_DeckPreviewFirstFrame(benchmark::State& state) {
    // Scene creation plus rasterising every card at its drawn size (a window resize costs the
    // same).
    auto backend = Offscreen(1136, 640);
    Engine engine(*backend);
    engine.Registry().Register(DeckPreviewScene::kName,
                               [](Scene& s) { DeckPreviewScene::Build(s, {}); });
    for (auto _ : state) {
        backend->Textures().Clear();
        engine.LoadScene(DeckPreviewScene::kName);
        engine.Frame(1.0f / 60.0f);
    }
}
BENCHMARK(BM_DeckPreviewFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
