/*
 * Builds the online table in code, from the felt and buttons up to the camera. Templates are
 * registered first, then the objects of the table, the lobby and the leaderboard are created, and
 * only then the GameClient and the camera that work on them. The link between these parts is the
 * object name: the names come from MultiplayerSceneTemplates, and the tall lobby finds the same
 * objects by them later. Positions here are those of the wide layout. Much of it starts hidden and
 * shares places, so whatever shows an object must know what else stands there.
 */
#include "online/MultiplayerScene.h"

#include "cards/Card.h"
#include "frontend/AccessOptions.h"
#include "frontend/HomePanel.h"
#include "online/MultiplayerSceneLobbyFit.h"
#include "online/MultiplayerSceneTemplates.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/SceneRegistry.h"
#include "table/TableCameraFit.h"

namespace {

namespace T = MultiplayerSceneTemplates;

constexpr Color kGold{1.0f, 0.86f, 0.45f, 1.0f};
constexpr Vec2 kCardSize{1.23f, 1.86f};

// Shared base of the sprite templates; position, visibility and hit rectangle stay at their
// defaults, so callers set what differs.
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

// A button starts hidden and has to be shown by whoever drives the scene. The hit rectangle is
// given from the object's centre: the default 1.5 by 0.66 gives a corner at (-0.75, -0.33), so the
// clickable area matches the picture.
ObjectTemplate ButtonTemplate(std::string_view name, const char* caption, Vec3 at,
                              Vec2 size = {1.5f, 0.66f}) {
    ObjectTemplate t = Sprite(name, "Images/Button", size, SortingLayer::UI, 10);
    t.position = at;
    t.visible = false;
    t.hitRect = Rect{-size.x / 2, -size.y / 2, size.x, size.y};
    t.widget = WidgetKind::Button;
    t.label = TextLabel{caption, 28.0f, Color::White(), TextAlignment::Center};
    return t;
}

// Text without a sprite or a hit rectangle. Unlike a button it is not hidden here; a caller that
// wants it hidden sets that itself.
ObjectTemplate LabelTemplate(std::string_view name, const char* text, Vec3 at, float size,
                             Color color, SortingLayer layer, int order) {
    ObjectTemplate t;
    t.name = std::string(name);
    t.position = at;
    t.sortingLayer = layer;
    t.sortingOrder = order;
    t.label = TextLabel{text, size, color, TextAlignment::Center};
    return t;
}

// Nothing appears on the table through this: the templates are only stored in the scene under
// their names, for objects to be made from them later.
void RegisterTemplates(Scene& scene) {
    ObjectTemplate alert =
        Sprite(T::Alert, "Images/Banner", {5.6f, 0.96f}, SortingLayer::Labels, 50);
    alert.position = {0.9f, 0.0f, 0.0f};
    alert.label = TextLabel{"", 44.0f, kGold, TextAlignment::Center};
    scene.RegisterTemplate(alert);

    scene.RegisterTemplate(
        LabelTemplate(T::Label, "", {}, 30.0f, Color::White(), SortingLayer::Labels, 60));
    scene.RegisterTemplate(
        Sprite(T::YellowCircle, "Images/CircleYellow", {0.26f, 0.28f}, SortingLayer::Labels));
    scene.RegisterTemplate(
        Sprite(T::WhiteCircle, "Images/CircleWhite", {0.26f, 0.28f}, SortingLayer::Labels));
    scene.RegisterTemplate(
        Sprite(T::GreenCircle, "Images/CircleGreen", {0.26f, 0.28f}, SortingLayer::Labels));
    scene.RegisterTemplate(Sprite(T::Glow, "Images/Glow", {1.63f, 2.26f}, SortingLayer::Cards, 0));

    // Has a name but no picture.
    ObjectTemplate deck;
    deck.name = std::string(T::DeckObject);
    scene.RegisterTemplate(deck);

    ObjectTemplate card =
        Sprite(T::CardPrefab, "Images/Cards/Back", kCardSize, SortingLayer::Cards);
    card.hitRect = Rect{-kCardSize.x / 2, -kCardSize.y / 2, kCardSize.x, kCardSize.y};
    // Gives an object made from this template its Card behaviour, with the flip sound loaded
    // through the scene that the object itself belongs to.
    card.setup = [](GameObject& o) {
        Card& c = o.AddBehaviour<Card>();
        c.flipSound = o.GetScene().LoadSound(T::FlipSoundPath);
    };
    scene.RegisterTemplate(card);
}

// The coin: it turns over a few times and comes to rest on the ace of oros when this player
// deals (CoinAnimFront), on the back when the opponent deals (CoinAnimFace).
void SetUpCoin(GameObject& coin) {
    Scene& scene = coin.GetScene();
    const ::Sprite* front = scene.LoadSprite("Images/Cards/1O");
    const ::Sprite* back = scene.LoadSprite("Images/Cards/Back");
    NamedAnimation& animation = coin.Animation();
    // Each state ends on three equal frames, so the face that decides who deals stays in view
    // after the turning. The second list is the first with front and back exchanged; a change to
    // one belongs in the other too.
    animation.states.push_back(
        {std::string(T::CoinAnimFront), 2.4f, {front, back, front, back, front, front, front}, ""});
    animation.states.push_back(
        {std::string(T::CoinAnimFace), 2.4f, {back, front, back, front, back, back, back}, ""});
    // Leaves the coin idle until one of the two states is played by name.
    animation.Stop();
}

// `still`: the waiting indicator does not pulse.
void CreateTable(Scene& scene, bool still) {
    scene.Instantiate(Sprite("Tapete", "Images/Felt", {11.36f, 6.4f}, SortingLayer::Background));

    const float x = 4.45f;
    // Knock, menosDiez, runColor and rematch share one place, and shuffle and continue share the
    // one 0.9 below it. They start hidden, and two shown at the same place would cover each other.
    scene.Instantiate(ButtonTemplate(T::KnockButton, "Cierre", {x, 0.45f, 0}));
    scene.Instantiate(ButtonTemplate(T::MenosDiezButton, "-10", {x, 0.45f, 0}));
    scene.Instantiate(ButtonTemplate(T::RunColorButton, "Tolvená", {x, 0.45f, 0}));
    scene.Instantiate(ButtonTemplate(T::ShuffleButton, "Barajar", {x, -0.45f, 0}));
    scene.Instantiate(ButtonTemplate(T::ContinueButton, "Continuar", {x, -0.45f, 0}));
    scene.Instantiate(ButtonTemplate(T::RematchButton, "Revancha", {x, 0.45f, 0}));
    // In the corner right of the player's row, clear of the continue button.
    ObjectTemplate sort =
        ButtonTemplate(T::SortButton, "⇅ Número", {5.11f, -1.66f, 0}, {1.05f, 0.56f});
    // The caption is reduced from the usual 28 because this button is only 1.05 wide.
    // ButtonTemplate always sets the label, so it can be reached here without a check.
    sort.label->size = 20.0f;
    scene.Instantiate(sort);

    // The lobby and the status, over the middle of the table.
    ObjectTemplate panel =
        Sprite(T::NetStatusPanel, "Images/Panel", {6.0f, 0.9f}, SortingLayer::UI, 20);
    panel.position = {0.6f, 2.0f, 0.0f};
    scene.Instantiate(panel);
    // Order 21 puts the text over its panel, which has the same centre and order 20.
    scene.Instantiate(LabelTemplate(T::NetStatusText, "", {0.6f, 2.0f, 0.0f}, 34.0f, Color::White(),
                                    SortingLayer::UI, 21));
    scene.Instantiate(LabelTemplate(T::NameLabel, "Nombre", {-1.9f, 0.7f, 0.0f}, 32.0f, kGold,
                                    SortingLayer::UI, 21));
    ObjectTemplate field =
        Sprite(T::InputField, "Images/Panel", {4.2f, 0.72f}, SortingLayer::UI, 20);
    field.position = {1.1f, 0.7f, 0.0f};
    // Half the size to either side of the centre, so it must change together with the 4.2 by 0.72
    // given above.
    field.hitRect = Rect{-2.1f, -0.36f, 4.2f, 0.72f};
    field.widget = WidgetKind::InputField;
    field.visible = false;
    scene.Instantiate(field);
    // Find and connect occupy the same place, so only one of them should be visible at a time.
    scene.Instantiate(
        ButtonTemplate(T::FindMatchButton, "Buscar partida", {0.6f, -0.4f, 0}, {3.0f, 0.72f}));
    scene.Instantiate(
        ButtonTemplate(T::ConnectButton, "Conectar", {0.6f, -0.4f, 0}, {3.0f, 0.72f}));
    scene.Instantiate(ButtonTemplate(T::CancelButton, "Cancelar", {0.6f, -0.9f, 0}, {3.0f, 0.72f}));

    ObjectTemplate spikes =
        Sprite(T::SoftSpikes, "Images/Glow", {1.4f, 1.4f}, SortingLayer::UI, 22);
    spikes.position = {0.6f, 0.2f, 0.0f};
    spikes.color = kGold;
    spikes.visible = false;
    GameObject& waiting = scene.Instantiate(spikes);
    if (!still) {
        // Yoyo takes the scale up to 1.35 and back down in turn, rather than jumping back to the
        // start, and -1 repeats it without end. Only the scale is animated, so the tall lobby can
        // move the object without disturbing the pulse.
        Tween pulse = scene.Tweens().ScaleTo(waiting, {1.35f, 1.35f, 1.0f}, 0.8f);
        pulse.SetLoops(-1, LoopType::Yoyo);
    }

    // Order 30 lies over the status and the waiting indicator (20 to 22) and under the leaderboard
    // (40 and up).
    ObjectTemplate coin = Sprite(T::Coin, "Images/Cards/Back", kCardSize, SortingLayer::UI, 30);
    coin.position = {0.6f, 0.0f, 0.0f};
    coin.visible = false;
    coin.setup = SetUpCoin;
    scene.Instantiate(coin);
}

// Row 3 of "lastMatch" becomes "lastMatch3". LobbyFit builds the same names with its own copy of
// this function; if the two differed, it would not find the rows and would leave them in their
// wide places.
std::string Numbered(std::string_view name, int i) {
    return std::string(name) + std::to_string(i);
}

// The lasting player's rating and last matches under the lobby's controls, and the leaderboard
// panel over the lobby: two columns of ten rows.
void CreateRecords(Scene& scene) {
    // Creates the text empty and hidden, so a row shows nothing until it is both filled and made
    // visible.
    auto label = [&scene](std::string_view name, Vec2 at, float size, Color color,
                          TextAlignment alignment, int order) {
        ObjectTemplate t =
            LabelTemplate(name, "", {at.x, at.y, 0.0f}, size, color, SortingLayer::UI, order);
        t.label->alignment = alignment;
        t.visible = false;
        scene.Instantiate(t);
    };
    label(T::RatingLabel, {0.6f, 1.32f}, 28.0f, kGold, TextAlignment::Center, 21);
    ObjectTemplate board =
        ButtonTemplate(T::LeaderboardButton, "Clasificación", {-2.5f, -0.4f, 0}, {2.7f, 0.72f});
    scene.Instantiate(board);
    label(T::LastMatchesTitle, {0.6f, -1.2f}, 24.0f, kGold, TextAlignment::Center, 21);
    for (int i = 0; i < T::LastMatchRows; ++i) {
        // Two columns of five: row 7 stands at x 0.6 and y -1.55 - 0.3 * 2 = -2.15. The text is
        // left-aligned, so x is its left edge. The arithmetic holds for ten rows; an eleventh
        // would land on row 5.
        const Vec2 at{i < 5 ? -4.0f : 0.6f, -1.55f - 0.3f * static_cast<float>(i % 5)};
        label(Numbered(T::LastMatchRow, i), at, 19.0f, Color::White(), TextAlignment::Left, 21);
    }
    label(T::NoMatchesLabel, {0.6f, -1.55f}, 19.0f, Color::White(), TextAlignment::Center, 21);

    // Clear of the menu button, and whole in windows as narrow as 16:10.
    constexpr int kOrder = 40;
    // The panel is 9.5 wide, so around this centre it reaches from x -4.4 to 5.1.
    constexpr float kCentre = 0.35f;
    ObjectTemplate panel =
        Sprite(T::BoardPanel, "Images/Panel", {9.5f, 5.8f}, SortingLayer::UI, kOrder);
    panel.position = {kCentre, 0.0f, 0.0f};
    panel.visible = false;
    scene.Instantiate(panel);
    label(T::BoardTitle, {kCentre, 2.45f}, 32.0f, kGold, TextAlignment::Center, kOrder + 1);
    for (int column = 0; column < 2; ++column) {
        // Left edge of a column, -4.15 or 0.6; the texts below are offset from it. Numbers are
        // right-aligned so that their last digits line up, and names are left-aligned.
        const float x = -4.15f + 4.75f * static_cast<float>(column);
        label(Numbered(T::BoardHeading, 2 * column), {x + 3.3f, 2.1f}, 19.0f, kGold,
              TextAlignment::Right, kOrder + 1);
        label(Numbered(T::BoardHeading, 2 * column + 1), {x + 4.15f, 2.1f}, 19.0f, kGold,
              TextAlignment::Right, kOrder + 1);
        for (int k = 0; k < T::BoardRows / 2; ++k) {
            // Rows run down the left column first: column 1 with k = 3 is row 13, at y 1.72 - 0.99
            // = 0.73. BoardRows has to stay even, since halving an odd count would drop the last
            // row.
            const int row = column * (T::BoardRows / 2) + k;
            const float y = 1.72f - 0.33f * static_cast<float>(k);
            label(Numbered(T::BoardPlace, row), {x + 0.4f, y}, 20.0f, kGold, TextAlignment::Right,
                  kOrder + 1);
            label(Numbered(T::BoardName, row), {x + 0.55f, y}, 20.0f, Color::White(),
                  TextAlignment::Left, kOrder + 1);
            label(Numbered(T::BoardRating, row), {x + 3.3f, y}, 20.0f, Color::White(),
                  TextAlignment::Right, kOrder + 1);
            label(Numbered(T::BoardMatches, row), {x + 4.15f, y}, 20.0f, Color::White(),
                  TextAlignment::Right, kOrder + 1);
        }
    }
    label(T::BoardOwnPlace, {kCentre, -1.8f}, 24.0f, kGold, TextAlignment::Center, kOrder + 1);
    ObjectTemplate close =
        ButtonTemplate(T::BoardCloseButton, "Cerrar", {kCentre, -2.35f, 0}, {2.4f, 0.66f});
    // Raised from a button's usual 10, which would put it behind the panel.
    close.sortingOrder = kOrder + 2;
    scene.Instantiate(close);
}

}  // namespace

// The order matters: the table's objects exist before GameClient is added, the home panel before
// LobbyFit takes its back button, and TableCameraFit goes on the camera before LobbyFit, which has
// to run after it.
GameClient& BuildMultiplayerScene(Scene& scene, GameClient::Services services) {
    const AccessOptions access = AccessOptions::Read(*services.store);
    scene.SetTextScale(access.TextScale());
    RegisterTemplates(scene);
    CreateTable(scene, access.reducedMotion);
    CreateRecords(scene);
    GameObject& root = scene.CreateObject("GameClient");
    // Taken before the move below, after which services must not be read; the home panel still
    // needs the store.
    PreferenceStore& store = *services.store;
    GameClient& client = root.AddBehaviour<GameClient>(std::move(services));
    // The scene's view is the default camera's, but a match on a tall window gets the tall
    // layout's.
    GameObject& camera = scene.CreateObject("MainCamera");
    camera.GetCamera().isMain = true;
    // The shape is asked of the client at each call rather than copied, because it changes as
    // rounds begin and end. The reference relies on the client living as long as the camera's
    // behaviours.
    camera.AddBehaviour<TableCameraFit>(
        scene.Find("Tapete"), [&client] { return client.Layout().GetShape(); }, false);
    HomePanel& home = HomePanel::AddTo(scene, store);
    camera.AddBehaviour<LobbyFit>(scene.Find("Tapete"), home.backButton,
                                  [&client] { return client.Layout().GetShape(); });
    // Asked while the scene runs, so that Escape is left to the leaderboard as long as it is open.
    home.YieldEscapeWhile([&client] { return client.Records().BoardOpen(); });
    client.AttachHomePanel(&home);
    return client;
}

// The lambda keeps its own copy of the services and passes a fresh copy to each build.
// BuildMultiplayerScene moves from what it receives, so the kept copy stays whole and the scene
// can be built again.
void RegisterMultiplayerScene(SceneRegistry& registry, GameClient::Services services) {
    registry.Register(std::string(T::SceneName),
                      [services](Scene& scene) { BuildMultiplayerScene(scene, services); });
}
