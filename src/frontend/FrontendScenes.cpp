/*
 * Builds the four menu screens on demand from one shared set of service pointers. Registration
 * stores a builder under each scene name; a builder first checks for the settings store and sets
 * the text scale, then adds the screen's controller, and last the quit dialog. The dialog's button
 * is anchored through the scene's camera fit as it is added, so whatever creates the camera must
 * have run before that.
 */
#include "frontend/FrontendScenes.h"

#include "frontend/AccessOptions.h"
#include "frontend/FrontendStyle.h"
#include "frontend/HomePanel.h"
#include "frontend/MainMenuController.h"
#include "frontend/MenuCameraFit.h"
#include "frontend/OptionsController.h"
#include "frontend/RulesController.h"
#include "frontend/StatisticsController.h"
#include "platform/DeploymentConfig.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/SceneRegistry.h"

namespace {

// The quit dialog, its menu button kept at the window's top-left corner.
HomePanel& AddHomePanel(Scene& scene, PreferenceStore& store,
                        HomePanel::Exit exit = HomePanel::Exit::ToMainMenu) {
    HomePanel& home = HomePanel::AddTo(scene, store, HomePanel::kDefaultButtonPosition, exit);
    // Without a camera fit the button keeps its default position. Anchoring relies on AddTo having
    // run the panel's Awake, which creates backButton.
    if (MenuCameraFit* fit = FrontendStyle::CameraFitOf(scene)) {
        fit->Anchor(*home.backButton, {-1.0f, 1.0f}, {0.73f, -0.42f});
    }
    return home;
}

// A screen needs the store; it also sets the screen's text size from it.
bool HasStore(const FrontendServices& services, Scene& scene) {
    // On false the builders return at once, so a null store leaves a scene without controller or
    // dialog, and a log line, instead of a null dereference.
    if (services.store != nullptr) {
        scene.SetTextScale(AccessOptions::Read(*services.store).TextScale());
        return true;
    }
    Log::Error("Scene " + std::string(scene.Name()) + " built without a settings store");
    return false;
}

}  // namespace

void BuildMainScene(Scene& scene, const FrontendServices& services) {
    if (!HasStore(services, scene)) {
        return;
    }
    auto& menu =
        scene.CreateObject("MainMenuController").AddBehaviour<MainMenuController>(*services.store);
    menu.SetSettingsNotice(services.settingsSetAside);
    // On the desktop the menu is where the game is left.
    menu.SetQuitDialog(&AddHomePanel(scene, *services.store, HomePanel::Exit::QuitGame));
}

void BuildOptionsScene(Scene& scene, const FrontendServices& services) {
    if (!HasStore(services, scene)) {
        return;
    }
    // The copy keeps the address valid after the temporary default config is gone.
    const std::string url = services.deployment != nullptr ? services.deployment->privacyPolicyUrl
                                                           : DeploymentConfig{}.privacyPolicyUrl;
    scene.CreateObject("OptionsController").AddBehaviour<OptionsController>(*services.store, url);
    AddHomePanel(scene, *services.store);
}

void BuildRulesScene(Scene& scene, const FrontendServices& services) {
    if (!HasStore(services, scene)) {
        return;
    }
    auto& rules =
        scene.CreateObject("RulesController").AddBehaviour<RulesController>(*services.store);
    rules.SetHomePanel(&AddHomePanel(scene, *services.store));
}

void BuildStatisticsScene(Scene& scene, const FrontendServices& services) {
    if (!HasStore(services, scene)) {
        return;
    }
    auto& statistics = scene.CreateObject("StatisticsController")
                           .AddBehaviour<StatisticsController>(*services.store);
    // The panel calls this before it acts on an Escape press, and true leaves its dialog as it is.
    // The controller is captured by reference, so it must live as long as the panel can call back.
    AddHomePanel(scene, *services.store).YieldEscapeWhile([&statistics] {
        return statistics.TakeEscape();
    });
}

void RegisterFrontendScenes(SceneRegistry& registry, const FrontendServices& services) {
    // Each lambda copies the struct, so the caller's own may go away; the objects its pointers
    // name may not.
    registry.Register("MainScene", [services](Scene& s) { BuildMainScene(s, services); });
    registry.Register("OptionsScene", [services](Scene& s) { BuildOptionsScene(s, services); });
    registry.Register("RulesScene", [services](Scene& s) { BuildRulesScene(s, services); });
    registry.Register("StatisticsScene",
                      [services](Scene& s) { BuildStatisticsScene(s, services); });
}
