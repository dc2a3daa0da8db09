#include "match/GameScene.h"

#include "cards/Card.h"
#include "cards/Constants.h"
#include "frontend/AccessOptions.h"
#include "frontend/HomePanel.h"
#include "frontend/SettingsKeys.h"
#include "match/GameSceneTemplates.h"
#include "match/ScoreSheetPanel.h"
#include "match/TableLetterbox.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/SceneRegistry.h"
#include "table/TableCameraFit.h"

namespace {

namespace T = GameSceneTemplates;

constexpr Color kGold{1.0f, 0.86f, 0.45f, 1.0f};

ObjectTemplate Sprite(std::string_view name, std::string_view sprite, Vec2 size, SortingLayer layer,
                      int order = 0) {
    ObjectTemplate t;
    t.name = std::string(name);
    t.sprite = std::string(sprite);
    t.size = size;
    t.sortingLayer = layer;
    t.sortingOrder = order;
    return t;
}

ObjectTemplate ButtonTemplate(std::string_view name, const char* caption, Vec3 at) {
    ObjectTemplate t = Sprite(name, "Images/Button", {1.5f, 0.66f}, SortingLayer::UI, 10);
    t.position = at;
    t.visible = false;
    t.hitRect = Rect{-0.75f, -0.33f, 1.5f, 0.66f};
    t.widget = WidgetKind::Button;
    t.label = TextLabel{caption, 28.0f, Color::White(), TextAlignment::Center};
    return t;
}

// Smaller than the others, in the corner right of the human's row: clear of an eighth card.
ObjectTemplate CornerButtonTemplate(std::string_view name, const char* caption, float y,
                                    float textSize) {
    ObjectTemplate t = ButtonTemplate(name, caption, {5.11f, y, 0});
    t.size = {1.05f, 0.56f};
    t.hitRect = Rect{-0.525f, -0.28f, 1.05f, 0.56f};
    t.label->size = textSize;
    return t;
}

void RegisterTemplates(Scene& scene) {
    ObjectTemplate alert =
        Sprite(T::Alert, "Images/Banner", {5.6f, 0.96f}, SortingLayer::Labels, 50);
    alert.position = {0.9f, 0.0f, 0.0f};
    alert.label = TextLabel{"", 44.0f, kGold, TextAlignment::Center};
    scene.RegisterTemplate(alert);

    ObjectTemplate label;
    label.name = std::string(T::Label);
    label.sortingLayer = SortingLayer::Labels;
    label.sortingOrder = 60;
    label.label = TextLabel{"", 30.0f, Color::White(), TextAlignment::Center};
    scene.RegisterTemplate(label);

    scene.RegisterTemplate(
        Sprite(T::YellowCircle, "Images/CircleYellow", {0.26f, 0.28f}, SortingLayer::Labels));
    scene.RegisterTemplate(
        Sprite(T::WhiteCircle, "Images/CircleWhite", {0.26f, 0.28f}, SortingLayer::Labels));
    scene.RegisterTemplate(
        Sprite(T::GreenCircle, "Images/CircleGreen", {0.26f, 0.28f}, SortingLayer::Labels));
    // Behind the cards of the pile it marks.
    scene.RegisterTemplate(Sprite(T::Glow, "Images/Glow", {1.63f, 2.26f}, SortingLayer::Cards, 0));
    ObjectTemplate highlight =
        Sprite(T::KeyHighlight, "Images/Glow", {1.45f, 2.1f}, SortingLayer::Cards, 0);
    highlight.color = Color{0.55f, 0.85f, 1.0f, 1.0f};
    scene.RegisterTemplate(highlight);

    ObjectTemplate deck;
    deck.name = std::string(T::DeckObject);
    scene.RegisterTemplate(deck);

    ObjectTemplate card =
        Sprite(T::CardPrefab, "Images/Cards/Back", {1.23f, 1.86f}, SortingLayer::Cards);
    card.hitRect = Rect{-0.615f, -0.93f, 1.23f, 1.86f};
    card.setup = [](GameObject& o) {
        Card& c = o.AddBehaviour<Card>();
        c.flipSound = o.GetScene().LoadSound(T::FlipSoundPath);
    };
    scene.RegisterTemplate(card);
}

GameObject& CreateTable(Scene& scene) {
    ObjectTemplate felt = Sprite("Tapete", "Images/Felt", {11.36f, 6.4f}, SortingLayer::Background);
    GameObject& cloth = scene.Instantiate(felt);

    const float closeY = 0.45f;
    const float lowerY = -0.45f;
    const float x = 4.45f;
    scene.Instantiate(ButtonTemplate(T::KnockButton, "Cierre", {x, closeY, 0}));
    scene.Instantiate(ButtonTemplate(T::MenosDiezButton, "-10", {x, closeY, 0}));
    scene.Instantiate(ButtonTemplate(T::RunColorButton, "Tolvená", {x, closeY, 0}));
    scene.Instantiate(ButtonTemplate(T::ShuffleButton, "Barajar", {x, lowerY, 0}));
    scene.Instantiate(ButtonTemplate(T::ContinueButton, "Continuar", {x, lowerY, 0}));
    scene.Instantiate(CornerButtonTemplate(T::HintButton, "Pista", -2.3f, 24.0f));
    // Above the hint button, clear of the continue button.
    scene.Instantiate(CornerButtonTemplate(T::SortButton, "⇅ Número", -1.66f, 20.0f));

    ObjectTemplate turn;
    turn.name = std::string(T::TurnMarker);
    turn.visible = false;
    turn.sortingLayer = SortingLayer::Labels;
    turn.label = TextLabel{"Turno", 26.0f, kGold, TextAlignment::Center};
    scene.Instantiate(turn);
    return cloth;
}

}  // namespace

SceneController& BuildGameScene(Scene& scene, SceneController::Services services) {
    GameObject& camera = scene.CreateObject("MainCamera");
    Camera& view = camera.GetCamera();
    view.isMain = true;
    view.orthographicSize = 3.2f;
    view.clearColor = Color{0.03f, 0.09f, 0.06f, 1.0f};

    scene.SetTextScale(AccessOptions::Read(*services.store).TextScale());
    RegisterTemplates(scene);
    GameObject& felt = CreateTable(scene);
    // With "aspectRatio" on, the table keeps its own shape between black bars; otherwise it
    // fills the window, the whole table in view and the cloth spread under all of it. A tall
    // window gets the tall layout's view either way.
    if (services.store->GetInt(SettingsKeys::AspectRatio, 0) != 0) {
        camera.AddBehaviour<TableLetterbox>(&felt);
    } else {
        camera.AddBehaviour<TableCameraFit>(&felt);
    }
    HomePanel& home = HomePanel::AddTo(scene, *services.store);
    // The controller is attached last so that every object it looks up exists; its Awake
    // builds the rest of the table, including the cards, which therefore step after it.
    GameObject& root = scene.CreateObject("SceneController");
    SceneController& controller = root.AddBehaviour<SceneController>(services);
    controller.AttachHomePanel(&home);
    controller.AttachScoreSheet(&ScoreSheetPanel::AddTo(scene, *services.store));
    return controller;
}

void RegisterGameScene(SceneRegistry& registry, SceneController::Services services) {
    registry.Register(std::string(T::SceneName), [services](Scene& scene) {
        // A person plays here: the computer's draws rest long enough to follow.
        BuildGameScene(scene, services).SetMoveHold(true);
    });
}
