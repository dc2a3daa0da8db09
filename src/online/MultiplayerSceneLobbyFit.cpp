/*
 * Switches the lobby between its wide places and a single tall column as the window's shape
 * changes. Start records where the objects were built and pairs that with their tall places;
 * LateUpdate then compares the wanted state with the active one and moves things only on a change.
 * While the tall lobby is active, the camera, felt and menu button are set again in each frame.
 * The camera and the menu button are shared with the table's own layout, so both are left alone
 * when a round is laid out tall.
 */
#include "online/MultiplayerSceneLobbyFit.h"

#include <algorithm>

#include "online/MultiplayerSceneTemplates.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace {

namespace T = MultiplayerSceneTemplates;

// Derived from the view: centre x 0.6, top 5.5 and left edge -2.7. Tall places are measured from
// these, so they follow a change of the view's position.
constexpr float kX = LobbyFit::kViewCentre.x;
constexpr float kTop = LobbyFit::kViewCentre.y + LobbyFit::kViewSize.y / 2;
constexpr float kLeft = kX - LobbyFit::kViewSize.x / 2;
// The menu button's centre from the window's top-left corner.
constexpr Vec2 kMenuInset{0.75f, 0.45f};

std::string Numbered(std::string_view name, int i) {
    return std::string(name) + std::to_string(i);
}

}  // namespace

// Only x and y are given; Start keeps the depth of each object.
std::vector<std::pair<std::string, Vec2>> LobbyFit::TallPlaces() {
    std::vector<std::pair<std::string, Vec2>> places = {
        {std::string(T::NetStatusPanel), {kX, kTop - 1.5f}},
        {std::string(T::NetStatusText), {kX, kTop - 1.5f}},
        {std::string(T::RatingLabel), {kX, kTop - 2.3f}},
        {std::string(T::NameLabel), {kX, kTop - 3.0f}},
        {std::string(T::InputField), {kX, kTop - 3.75f}},
        {std::string(T::FindMatchButton), {kX, kTop - 4.8f}},
        {std::string(T::ConnectButton), {kX, kTop - 4.8f}},
        {std::string(T::SoftSpikes), {kX, kTop - 4.55f}},
        {std::string(T::CancelButton), {kX, kTop - 6.0f}},
        {std::string(T::LeaderboardButton), {kX, kTop - 6.8f}},
        {std::string(T::LastMatchesTitle), {kX, kTop - 7.6f}},
        {std::string(T::NoMatchesLabel), {kX, kTop - 8.0f}},
    };
    // The last matches in one column.
    for (int i = 0; i < T::LastMatchRows; ++i) {
        // Row 9 ends at y 5.5 - 8.0 - 2.7 = -5.2, just above the view's lower edge at -5.5, so
        // there is no room for further rows.
        places.emplace_back(Numbered(T::LastMatchRow, i),
                            Vec2{kLeft + 0.4f, kTop - 8.0f - 0.3f * static_cast<float>(i)});
    }
    // The leaderboard: one column of every row, on a panel as high as the view.
    const float top = kTop - 0.3f;
    places.emplace_back(std::string(T::BoardPanel), Vec2{kX, kViewCentre.y - 0.2f});
    places.emplace_back(std::string(T::BoardTitle), Vec2{kX, top - 0.5f});
    const float x = kX - 2.5f;
    for (int column = 0; column < 2; ++column) {
        // With a single column both pairs of headings belong in the same spot: heading 2 falls on
        // heading 0, and 3 on 1.
        places.emplace_back(Numbered(T::BoardHeading, 2 * column), Vec2{x + 4.0f, top - 0.95f});
        places.emplace_back(Numbered(T::BoardHeading, 2 * column + 1), Vec2{x + 5.0f, top - 0.95f});
    }
    for (int row = 0; row < T::BoardRows; ++row) {
        // The top is 5.2, so row 0 stands at 3.85 and row 19 at 3.85 - 6.27 = -2.42, which leaves
        // space for the player's own place at -3.0 and the close button at -3.9.
        const float y = top - 1.35f - 0.33f * static_cast<float>(row);
        places.emplace_back(Numbered(T::BoardPlace, row), Vec2{x + 0.4f, y});
        places.emplace_back(Numbered(T::BoardName, row), Vec2{x + 0.55f, y});
        places.emplace_back(Numbered(T::BoardRating, row), Vec2{x + 4.0f, y});
        places.emplace_back(Numbered(T::BoardMatches, row), Vec2{x + 5.0f, y});
    }
    places.emplace_back(std::string(T::BoardOwnPlace), Vec2{kX, top - 8.2f});
    places.emplace_back(std::string(T::BoardCloseButton), Vec2{kX, top - 9.1f});
    return places;
}

// Must run while the objects still stand in their wide places, since what is read here is what
// Apply puts back. The pointers are kept, so the objects have to outlive this behaviour.
void LobbyFit::Start() {
    Scene& scene = *GetScene();
    for (const auto& [name, at] : TallPlaces()) {
        // A name that the scene does not have is skipped and simply never moved.
        if (GameObject* o = scene.Find(name)) {
            moved_.push_back({o, o->position, Vec3(at, o->position.z)});
        }
    }
    if (menuButton_ != nullptr) {
        const Vec3 built = menuButton_->position;
        moved_.push_back(
            {menuButton_, built, Vec3(kLeft + kMenuInset.x, kTop - kMenuInset.y, built.z)});
    }
    if (GameObject* panel = scene.Find(T::BoardPanel)) {
        builtBoardSize_ = panel->size;
    }
    const Camera& cam = Object()->GetCamera();
    builtOrthographicSize_ = cam.orthographicSize;
    builtCamera_ = Object()->position;
    if (felt_ != nullptr) {
        builtFelt_ = felt_->position;
        builtFeltSize_ = felt_->size;
    }
}

void LobbyFit::LateUpdate(float) {
    const Vec2i screen = GetScene()->ScreenSize();
    const bool tallTable = tableShape_ && tableShape_() == TableLayout::Shape::Tall;
    // A tall window alone is not enough: once a round is laid out tall, this turns false and the
    // lobby's places are given up. Without a shape source the table counts as not tall.
    const bool tall = !tallTable && TableLayout::ShapeFor(screen) == TableLayout::Shape::Tall;
    if (tall != active_) {
        Apply(tall);
        // When the tall lobby ends because a tall round began, the camera and felt belong to the
        // table's fit, and restoring them here would undo its work.
        if (!tall && !tallTable) {
            // Back to the wide lobby: the view the scene was built with.
            Camera& cam = Object()->GetCamera();
            cam.orthographicSize = builtOrthographicSize_;
            Object()->position = builtCamera_;
            if (felt_ != nullptr) {
                felt_->position = builtFelt_;
                felt_->size = builtFeltSize_;
            }
        }
    }
    if (active_) {
        // Every frame: the table's own fit may have reset the camera on the same change.
        FitCamera();
    }
}

// Moves the recorded objects between their two places and resizes the leaderboard panel. The state
// is stored first, as LateUpdate reads it right afterwards to decide whether to set the camera.
void LobbyFit::Apply(bool tall) {
    active_ = tall;
    for (const Moved& m : moved_) {
        // During a round the table's layout places the menu button.
        if (!tall && m.object == menuButton_ && tableShape_ &&
            tableShape_() == TableLayout::Shape::Tall) {
            continue;
        }
        m.object->position = tall ? m.tall : m.built;
    }
    if (GameObject* panel = GetScene()->Find(T::BoardPanel)) {
        // Tall gives 6.4 by 10.4, a little less than the view.
        panel->size = tall ? Vec2{kViewSize.x - 0.2f, kViewSize.y - 0.6f} : builtBoardSize_;
    }
}

void LobbyFit::FitCamera() {
    const Vec2i screen = GetScene()->ScreenSize();
    const float aspect =
        screen.y > 0 ? static_cast<float>(screen.x) / static_cast<float>(screen.y) : 1.0f;
    // Half the visible height, large enough for both directions. At 450 by 1000 the aspect is 0.45
    // and the width decides: 3.3 / 0.45 = 7.33. At 800 by 1000 that would be 4.125, so the height
    // decides with 5.5.
    const float half = std::max(kViewSize.y / 2, kViewSize.x / 2 / aspect);
    Camera& cam = Object()->GetCamera();
    cam.orthographicSize = half;
    Object()->position.x = kViewCentre.x;
    Object()->position.y = kViewCentre.y;
    if (felt_ != nullptr) {
        // Covers the visible area with 0.05 to spare on each side, so no bare edge shows around
        // the felt.
        felt_->size = {2.0f * half * aspect + 0.1f, 2.0f * half + 0.1f};
        felt_->position.x = kViewCentre.x;
        felt_->position.y = kViewCentre.y;
    }
    if (menuButton_ != nullptr) {
        // In the window's top-left corner, however much more than the view the window shows.
        menuButton_->position.x = kViewCentre.x - half * aspect + kMenuInset.x;
        menuButton_->position.y = kViewCentre.y + half - kMenuInset.y;
    }
}
