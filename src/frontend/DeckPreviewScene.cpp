/*
 * Builds a still scene that spreads a deck over the felt in a grid, and keeps it in view with a
 * small per-frame controller. Build creates the camera and the felt first, since the controller
 * holds references to both, then replaces unusable options, asks the catalogue for the cards and
 * places them by suit and value. The title is written from the checked deck size and joker scheme,
 * not from the raw options. Afterwards only the controller acts: Escape quits, and each late
 * update refits the camera and the felt to the window.
 */
#include "frontend/DeckPreviewScene.h"

#include <algorithm>

#include "cards/DeckCatalog.h"
#include "platform/Behaviour.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace {

constexpr float kDesignWidth = 11.36f;
constexpr float kDesignHeight = 6.4f;

// Keeps the whole design area in view on any window shape and the felt covering the screen.
class DeckPreviewController final : public Behaviour {
  public:
    DeckPreviewController(GameObject& camera, GameObject& felt) : camera_(camera), felt_(felt) {}

    void Update(float) override {
        Scene& scene = *GetScene();
        if (scene.Input().GetKeyDown(Key::Escape)) {
            scene.Quit();
        }
    }

    void LateUpdate(float) override {
        Vec2i screen = GetScene()->ScreenSize();
        // A window without area would make the aspect ratio divide by zero or come out as zero;
        // the last fit is kept instead.
        if (screen.x <= 0 || screen.y <= 0) {
            return;
        }
        float aspect = static_cast<float>(screen.x) / static_cast<float>(screen.y);
        // orthographicSize is half the visible height, and the second term is the half height at
        // which the design width just fits. A square window gives max(3.2, 5.68) = 5.68; a 2:1
        // window gives max(3.2, 2.84) = 3.2.
        float half = std::max(kDesignHeight / 2, kDesignWidth / 2 / aspect);
        camera_.GetCamera().orthographicSize = half;
        // The larger ratio scales both axes, so the felt fills the view undistorted: in a square
        // window max(11.36 / 6.4, 11.36 / 11.36) = 1.775.
        float cover = std::max(2 * half / kDesignHeight, 2 * half * aspect / kDesignWidth);
        felt_.scale = {cover, cover, 1.0f};
    }

  private:
    GameObject& camera_;
    GameObject& felt_;
};

std::string ImageName(const std::string& path) {
    auto slash = path.rfind('/');
    // "Images/Cards/Back" gives "Back".
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string DeckPreviewScene::ObjectName(const std::string& imageName) {
    return "card " + imageName;
}

void DeckPreviewScene::Build(Scene& scene, const DeckPreviewOptions& options) {
    bool es = options.lang == "es";
    GameObject& root = scene.CreateObject("DeckPreviewController");

    GameObject& camera = scene.CreateObject("Main Camera");
    Camera& cam = camera.GetCamera();
    cam.isMain = true;
    cam.clearColor = {0.06f, 0.26f, 0.14f, 1.0f};
    camera.position = {0.0f, 0.0f, -10.0f};

    GameObject& felt = scene.CreateObject("Felt");
    felt.sprite = scene.LoadSprite("Images/Felt");
    felt.size = {kDesignWidth, kDesignHeight};
    felt.sortingLayer = SortingLayer::Background;
    root.AddBehaviour<DeckPreviewController>(camera, felt);

    int deckSize = DeckCatalog::IsValidDeckSize(options.deckSize) ? options.deckSize : 48;
    int typeJoker = DeckCatalog::IsValidJokerScheme(options.typeJoker) ? options.typeJoker : 2;
    std::vector<CardIdentity> cards = DeckCatalog::Build(deckSize, typeJoker);
    int ranks = deckSize / 4;

    // One row per suit, the ranks left to right; a last column holds the back and the jokers.
    const float scale = 0.6f;
    const float cardW = 1.23f * scale;
    const float cardH = 1.86f * scale;
    const int columns = ranks + 1;
    // The columns close up only when they would spread past 10.6 units: 12 ranks make 13 columns
    // and a step of about 0.815, while 10 ranks make 11 columns and keep 0.86.
    const float stepX = std::min(0.86f, 10.6f / static_cast<float>(columns));
    const float stepY = 1.24f;
    const float left = -stepX * static_cast<float>(columns - 1) / 2;
    const float top = 1.95f;

    auto place = [&](const std::string& path, float x, float y, int order, bool joker) {
        GameObject& card = scene.CreateObject(ObjectName(ImageName(path)));
        card.sprite = scene.LoadSprite(path);
        card.size = {cardW, cardH};
        card.position = {x, y, 0.0f};
        card.sortingOrder = order;
        card.SetHitSize(cardW, cardH);
        if (joker) {
            GameObject& tag = scene.CreateObject("joker tag");
            tag.position = {x, y - cardH / 2 - 0.09f, 0.0f};
            tag.sortingLayer = SortingLayer::Labels;
            TextLabel& l = tag.Label();
            l.text = es ? "comodín" : "joker";
            l.size = 15.0f;
            l.color = {1.0f, 0.88f, 0.45f, 1.0f};
        }
    };

    int order = 0;
    // Extra jokers placed so far. The back holds the top row of the last column, so they follow
    // below it at y = 0.71 and -0.53.
    int extra = 0;
    for (const CardIdentity& c : cards) {
        // The ace of oros also has suit J when it serves as the joker; it stays in its own grid
        // cell and only gains the tag.
        if (c.suit == "J" && c.cardID != "1O") {
            // The two extra jokers share one picture; show it once per joker.
            float y = top - stepY * static_cast<float>(1 + extra);
            place(c.imagePath, left + stepX * static_cast<float>(ranks), y, order++, true);
            ++extra;
            continue;
        }
        // The row comes from the last letter of the ID rather than from the suit, which reads J
        // for a joker ace: "1O" gives row 0, and an ID ending in B gives row 3. The ID must end in
        // one of these four letters for the row to lie in the grid.
        int suitRow = static_cast<int>(std::string_view("OCEB").find(c.cardID.back()));
        float x = left + stepX * static_cast<float>(c.value - 1);
        float y = top - stepY * static_cast<float>(suitRow);
        place(c.imagePath, x, y, order++, c.suit == "J");
    }
    place("Images/Cards/Back", left + stepX * static_cast<float>(ranks), top, order++, false);

    GameObject& title = scene.CreateObject("title");
    title.position = {0.0f, 2.9f, 0.0f};
    title.sortingLayer = SortingLayer::Labels;
    TextLabel& t = title.Label();
    std::string jokers = typeJoker == 0 ? (es ? "sin comodines" : "no jokers")
                         : typeJoker == 1
                             ? (es ? "el as de oros es comodín" : "the ace of oros is the joker")
                             : (es ? "dos comodines" : "two jokers");
    t.text = (es ? "Baraja de " + std::to_string(deckSize) + " cartas, "
                 : std::to_string(deckSize) + "-card deck, ") +
             jokers;
    if (options.customFaces > 0) {
        t.text += es ? " (" + std::to_string(options.customFaces) + " imágenes propias)"
                     : " (" + std::to_string(options.customFaces) + " of your own pictures)";
    }
    t.size = 26.0f;
    t.color = {1.0f, 0.97f, 0.86f, 1.0f};

    GameObject& hint = scene.CreateObject("hint");
    hint.position = {0.0f, -3.02f, 0.0f};
    hint.sortingLayer = SortingLayer::Labels;
    TextLabel& h = hint.Label();
    h.text = es ? "Esc para salir" : "Esc to quit";
    h.size = 16.0f;
    h.color = {0.85f, 0.95f, 0.88f, 0.8f};
}
