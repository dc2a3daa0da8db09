// The Tolvena game program: a window (or an off-screen surface) driving the scene engine.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "GameOptions.h"
#include "GameScenes.h"
#include "TolvenaVersion.h"
#include "ads/AdConfig.h"
#include "ads/DesktopAdService.h"
#include "backends/sdl/SdlBackend.h"
#include "backends/store/JsonPreferenceStore.h"
#include "backends/store/MemoryPreferenceStore.h"
#include "cards/DeckCatalog.h"
#include "engine/Engine.h"
#include "frontend/DeckPreviewScene.h"
#include "frontend/SettingsKeys.h"
#include "platform/CommandLine.h"
#include "platform/DataDirectory.h"
#include "platform/DeploymentConfig.h"
#include "platform/Log.h"
#include "platform/RandomSource.h"

namespace fs = std::filesystem;

namespace {

// The scripted clicks of --tap that fall in this frame, through SDL's own event queue so that
// they reach the game exactly as the player's would.
void PushTaps(const std::vector<GameOptions::Tap>& taps, int frame) {
    // Each tap acts in two frames: one set for frame 5 presses in frame 5 and releases in frame 6.
    // The run must therefore reach the following frame for the click to be completed.
    for (const GameOptions::Tap& tap : taps) {
        if (tap.frame != frame && tap.frame + 1 != frame) {
            continue;
        }
        // The motion event goes first so that the pointer is already at the point when the button
        // event is handled.
        SDL_Event move{};
        move.type = SDL_MOUSEMOTION;
        move.motion.x = tap.x;
        move.motion.y = tap.y;
        SDL_PushEvent(&move);
        SDL_Event button{};
        const bool down = tap.frame == frame;
        button.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        button.button.button = SDL_BUTTON_LEFT;
        button.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        button.button.clicks = 1;
        button.button.x = tap.x;
        button.button.y = tap.y;
        SDL_PushEvent(&button);
    }
}

// Images of the deck that the player's own deck folder replaces.
int CountCustomFaces(const AssetResolver& assets, int deckSize, int typeJoker) {
    int count = 0;
    // Counts cards, not files, so a picture shared by several cards is counted once for each of
    // them; the joker case below corrects this.
    for (const CardIdentity& c : DeckCatalog::Build(deckSize, typeJoker)) {
        count += assets.IsUserOverride(c.imagePath) ? 1 : 0;
    }
    if (typeJoker == 2 && assets.IsUserOverride(DeckCatalog::EXTRA_JOKER_IMAGE)) {
        count -= 1;  // both extra jokers share one picture
    }
    // The back is looked up by its own path and added as one more picture.
    return count + (assets.IsUserOverride("Images/Cards/Back") ? 1 : 0);
}

// Tells whether X11 or Wayland is announced in the environment; a variable that is set but empty
// counts as absent.
bool HasDisplay() {
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const char* v = std::getenv(var); v != nullptr && *v != '\0') {
            return true;
        }
    }
    return false;
}

}  // namespace

// Reads the options, opens the settings, sets up SDL and the engine, registers the scenes and runs
// the frame loop. Settings are saved on both ways out of the loop. A capturing run returns 1 when
// its picture could not be written, so scripts can tell.
int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    GameOptions::Result parsed = GameOptions::Parse(args);
    if (parsed.error) {
        return CommandLine::UsageError("tolvena", *parsed.error);
    }
    const GameOptions& opt = parsed.options;
    if (opt.help) {
        std::cout << GameOptions::HelpText("tolvena");
        return 0;
    }
    if (opt.version) {
        std::cout << "tolvena " << TOLVENA_VERSION << "\n";
        return 0;
    }

    // An empty result is not fatal: the game then keeps its settings in memory, uses the default
    // deployment and passes an empty data folder on.
    auto folder = DataDirectory::Prepare(opt.dataDir);
    std::unique_ptr<PreferenceStore> store;
    bool settingsSetAside = false;
    if (folder) {
        auto json = std::make_unique<JsonPreferenceStore>(*folder);
        // Has to be asked before the move below, which leaves json null.
        settingsSetAside = json->OpenedAs() == JsonPreferenceStore::OpenResult::MovedAside;
        store = std::move(json);
    } else {
        Log::Warning("no data folder: settings and totals are not kept");
        store = std::make_unique<MemoryPreferenceStore>();
    }
    // Done before the scenes are registered and the preview language is read, so that they start
    // with the new choice already in the store.
    if (!opt.lang.empty()) {
        // As if the player had pressed the language's button: it stays chosen.
        store->SetString(SettingsKeys::Lang, opt.lang);
        store->Save();
    }

    bool capture = !opt.screenshotFile.empty();
    // An SDL_VIDEODRIVER chosen by the user is respected, and the 0 passed to setenv keeps it from
    // being overwritten as well. This must precede the creation of the backend, because SDL picks
    // its video driver when it starts.
    if (capture && !HasDisplay() && std::getenv("SDL_VIDEODRIVER") == nullptr) {
        // A screenshot needs no screen: draw off-screen.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
    }

    SdlBackendSettings settings;
    settings.window.width = opt.windowWidth;
    settings.window.height = opt.windowHeight;
    settings.window.fullscreen = opt.fullscreen;
    {
        const char* env = std::getenv("TOLVENA_ASSETS");
        // SDL allocates this string and the caller must free it. It can be null, in which case an
        // empty path is passed on; SDL_free accepts null too.
        char* base = SDL_GetBasePath();
        settings.assetDir = AssetResolver::LocateAssetDir(
            base != nullptr ? fs::path(base) : fs::path(),
            env != nullptr ? fs::path(env) : fs::path(), TOLVENA_PREFIX_DATA_DIR);
        SDL_free(base);
        // Missing pictures are logged, but the start continues.
        if (!AssetResolver::HasGamePictures(settings.assetDir)) {
            Log::Error("the game's pictures are not in " + settings.assetDir.string() +
                       "; set TOLVENA_ASSETS to the folder that holds Images/ and Sounds/");
        }
    }
    if (folder) {
        settings.dataDir = *folder;
    }
    // A capturing run stays silent even when it has a real window.
    settings.audio = !capture && !SdlSystem::HeadlessDriver();
    std::string error;
    std::unique_ptr<SdlBackend> backend = SdlBackend::Create(settings, error);
    if (!backend) {
        std::cerr << "tolvena: " << error << "\n";
        return 1;
    }

    // Kept in a local copy, so the --server change below lasts for this run and is not written
    // back to the file.
    DeploymentConfig deployment =
        folder ? DeploymentConfig::LoadFromDataDirectory(*folder) : DeploymentConfig{};
    if (!opt.serverHost.empty()) {
        // The command line wins over the config file for this run only.
        deployment.serverAddress = opt.serverHost;
        // Without a port in --server, the host changes but the configured port stays.
        if (opt.serverPort) {
            deployment.serverPort = *opt.serverPort;
        }
    }
    AdConfig adConfig(deployment);
    DesktopAdService ads;
    SeededRandom random(
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));

    Engine engine(*backend);
    GameServices services{engine,   *store, folder.value_or(fs::path()), deployment, ads,
                          adConfig, random};
    // Set before registration, which hands the menus a pointer to this field.
    services.settingsSetAside = settingsSetAside;
    RegisterGameScenes(services);

    DeckPreviewOptions preview;
    preview.deckSize = opt.deckSize;
    preview.typeJoker = opt.jokers;
    // The stored choice wins; the system's language decides only when nothing is stored, and
    // anything other than "es" falls to English.
    preview.lang = store->GetString("lang", backend->SystemLanguage() == "es" ? "es" : "en");
    preview.customFaces = CountCustomFaces(backend->Assets(), opt.deckSize, opt.jokers);
    // The options are captured by value, so each build of the scene starts from the same copy.
    engine.Registry().Register(DeckPreviewScene::kName, [preview](Scene& scene) {
        DeckPreviewScene::Build(scene, preview);
    });

    std::string first = opt.deckPreview ? DeckPreviewScene::kName : opt.scene;
    // An unknown --scene is not an error: the program warns and shows the main scene, or the deck
    // preview if that is missing too.
    if (!engine.Registry().Has(first)) {
        std::string fallback =
            engine.Registry().Has("MainScene") ? "MainScene" : DeckPreviewScene::kName;
        Log::Warning("there is no scene \"" + first + "\"; showing " + fallback);
        first = fallback;
    }
    engine.LoadScene(first);

    // Off-screen frames run at once with the frame time of the requested rate, so a screenshot
    // shows the same moment on every machine; a window runs against the clock.
    int frames = opt.frames > 0 ? opt.frames : (capture ? 1 : 0);
    bool offscreen = backend->Window().Offscreen();
    // At rest a window draws nothing and waits for input between frame steps.
    engine.SetSkipUnchangedFrames(!(offscreen && frames > 0));
    double last = backend->NowSeconds();
    // Counting from 1 matches the frame numbers of --tap and lets the last frame be i == frames.
    for (int i = 1; (frames == 0 || i <= frames) && !engine.QuitRequested(); ++i) {
        // A target of 0 or less means that none is set, and 60 is used.
        int fps = engine.TargetFrameRate() > 0 ? engine.TargetFrameRate() : 60;
        // Requested ahead of the Frame call because it applies to the next frame drawn: with
        // --frames 60 the picture is that of the 60th.
        if (capture && i == frames) {
            backend->CaptureNextFrame(opt.screenshotFile);
        }
        ads.Poll();
        // Queued before the frame runs, so that a tap for frame i is waiting when that frame reads
        // its input.
        PushTaps(opt.taps, i);
        if (offscreen && frames > 0) {
            // A fixed step, about 0.0167 s at 60 frames per second, with no waiting: 60 such
            // frames advance the game by one second however long they take to draw.
            engine.Frame(1.0f / static_cast<float>(fps));
            continue;
        }
        double start = backend->NowSeconds();
        // The step is capped at 0.1 s, so after a two second stall the game moves on by a tenth of
        // a second instead of jumping. The first step is close to zero, as last was read just
        // before the loop.
        engine.Frame(static_cast<float>(std::min(start - last, 0.1)));
        last = start;
        engine.WaitForNextFrame(start);
    }
    // Reached without a picture when the game quits before the last frame or the file cannot be
    // written; an empty error text means the former.
    if (capture && !backend->CaptureDone()) {
        std::string why =
            backend->CaptureError().empty() ? "the program ended first" : backend->CaptureError();
        std::cerr << "tolvena: no screenshot written: " << why << "\n";
        engine.Shutdown();
        store->Save();
        return 1;
    }
    // Shut down before saving, so that settings changed while the scenes close are still written.
    engine.Shutdown();
    store->Save();
    return 0;
}
