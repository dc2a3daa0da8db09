/*
 * Draws a table of recent rounds from text kept in the preference store. Awake builds the objects
 * once, Start labels and hides them, and from then on only texts, visibility and positions change.
 * A click or the P key goes through Toggle to SetShown, which calls Fill on showing; Update calls
 * Fill again when the stored text differs from the copy in filledFrom_. Visibility has no flag of
 * its own: the panel image's visible field is the state that IsShown reads.
 */
#include "match/ScoreSheetPanel.h"

#include <vector>

#include "frontend/FrontendStyle.h"
#include "frontend/FrontendTexts.h"
#include "frontend/ScoreSheet.h"
#include "frontend/SettingsKeys.h"
#include "frontend/StatisticsTexts.h"
#include "platform/GameObject.h"
#include "platform/InputState.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"

namespace {

constexpr int kOrder = 800;  // above the cards, below the quit dialog
constexpr float kCenterX = 1.2f;
// Offsets from kCenterX, so the columns stand at x = -0.8, 0.3, 1.4 and 2.9, inside a panel that
// spans -1.4 to 3.8.
constexpr std::array<float, 4> kColumnX = {-2.0f, -0.9f, 0.2f, 1.7f};
constexpr float kFirstRowY = 1.15f;
// The tenth row lands at 1.15 - 9 * 0.3 = -1.55, just above the totals at -1.95; more rows or a
// larger step would run into them.
constexpr float kRowStep = 0.3f;
constexpr float kTextSize = 20.0f;

}  // namespace

// The panel keeps a reference to the store, so the store must outlive it.
ScoreSheetPanel& ScoreSheetPanel::AddTo(Scene& scene, PreferenceStore& store) {
    return scene.CreateObject("ScoreSheetPanel").AddBehaviour<ScoreSheetPanel>(store);
}

void ScoreSheetPanel::Awake() {
    Scene& scene = *GetScene();
    // The label passed here is provisional: Start replaces it once the language has been read.
    sheetButton =
        &FrontendStyle::AddButton(scene, "scoreSheetButton", StatisticsTexts::SheetButton(true),
                                  {4.75f, 2.78f, 0.0f}, {1.5f, 0.56f}, 24.0f);
    panel_ = &FrontendStyle::AddImage(scene, "scoreSheetPanel", "Images/Panel",
                                      {kCenterX, 0.0f, 0.0f}, {5.2f, 4.6f}, kOrder);
    auto text = [&](std::string_view name, Vec3 at, float size, TextAlignment align, Color color) {
        GameObject& o = FrontendStyle::AddText(scene, name, "", at, size, align, color);
        // One above the panel image, which would otherwise compete with its own texts for the same
        // order.
        o.sortingOrder = kOrder + 1;
        return &o;
    };
    title_ = text("scoreSheetTitle", {kCenterX, 1.9f, 0.0f}, 30.0f, TextAlignment::Center,
                  FrontendStyle::kHeading);
    for (int col = 0; col < 4; ++col) {
        header_[col] =
            text("scoreSheetHeader" + std::to_string(col), {kCenterX + kColumnX[col], 1.5f, 0.0f},
                 kTextSize, TextAlignment::Center, FrontendStyle::kHeading);
    }
    empty_ = text("scoreSheetEmpty", {kCenterX, 0.4f, 0.0f}, 24.0f, TextAlignment::Center,
                  FrontendStyle::kText);
    for (int row = 0; row < kVisibleRows; ++row) {
        for (int col = 0; col < 4; ++col) {
            const Vec3 at{kCenterX + kColumnX[col], kFirstRowY - kRowStep * static_cast<float>(row),
                          0.0f};
            cells_[row][col] =
                text("scoreSheetCell" + std::to_string(row) + "_" + std::to_string(col), at,
                     kTextSize, TextAlignment::Center, FrontendStyle::kText);
        }
    }
    totals_ = text("scoreSheetTotals", {kCenterX, -1.95f, 0.0f}, 24.0f, TextAlignment::Center,
                   FrontendStyle::kHeading);
    // Must be taken before FollowScreen, which may move the button at once and needs this place to
    // put it back when the layout is wide again.
    buttonBuiltAt_ = sheetButton->position;
    FollowScreen();
}

// Does its work only when the layout's shape changes, not at each resize. shape_ starts as Wide,
// matching the positions Awake builds, so a wide window needs no move. It also runs while the
// sheet is hidden, so the sheet is in place when shown.
void ScoreSheetPanel::FollowScreen() {
    const TableLayout layout(TableLayout::ShapeFor(GetScene()->ScreenSize()));
    if (layout.GetShape() == shape_) {
        return;
    }
    shape_ = layout.GetShape();
    const Vec2 shift =
        layout.Tall() ? layout.At(TableLayout::Spot::SheetCentre) - Vec2{kCenterX, 0.0f} : Vec2{};
    // Only the difference from the shift already applied is added, so repeated changes don't pile
    // up. If the tall centre were (0, -3), going tall would move everything by (-1.2, -3) and
    // going wide again by (1.2, 3).
    const Vec3 by(shift - shift_, 0.0f);
    shift_ = shift;
    // The button is left out because it gets an absolute position below; the objects listed here
    // keep their places relative to one another.
    std::vector<GameObject*> objects = {panel_, title_, empty_, totals_};
    objects.insert(objects.end(), header_.begin(), header_.end());
    for (auto& row : cells_) {
        objects.insert(objects.end(), row.begin(), row.end());
    }
    for (GameObject* o : objects) {
        o->position = o->position + by;
    }
    sheetButton->position =
        layout.Tall() ? Vec3(layout.At(TableLayout::Spot::ScoresButton), 0.0f) : buttonBuiltAt_;
}

void ScoreSheetPanel::Start() {
    // Read once: Fill uses this copy, so headings and rows stay in one language.
    lang = store_.GetString(SettingsKeys::Lang, "en");
    const bool spanish = FrontendTexts::IsSpanish(lang);
    sheetButton->Label().text = StatisticsTexts::SheetButton(spanish);
    title_->Label().text = StatisticsTexts::SheetTitle(spanish);
    const auto columns = StatisticsTexts::SheetColumns(spanish);
    for (int col = 0; col < 4; ++col) {
        header_[col]->Label().text = columns[col];
    }
    empty_->Label().text = StatisticsTexts::SheetEmpty(spanish);
    sheetButton->GetButton().onClick = [this] {
        Toggle();
        toggledThisFrame_ = true;
    };
    // Comes after the texts are set, and also hides the empty notice, which Awake built along with
    // the rest.
    SetShown(false);
}

void ScoreSheetPanel::Update(float dt) {
    (void)dt;
    FollowScreen();
    // The button's click runs before the frame's updates; P in the same frame is the same press.
    if (GetScene()->Input().GetKeyDown(Key::P) && !toggledThisFrame_) {
        Toggle();
    }
    // Cleared each frame, so a click cancels only a P press seen in its own frame.
    toggledThisFrame_ = false;
    // Uses the same "[]" default as Fill; with another one, a missing key would never match
    // filledFrom_ and the table would be refilled every frame.
    if (IsShown() && store_.GetString(ScoreSheet::kKey, "[]") != filledFrom_) {
        Fill();
    }
}

void ScoreSheetPanel::Toggle() {
    SetShown(!IsShown());
}

bool ScoreSheetPanel::IsShown() const {
    // Before Awake there is no panel yet, which counts as hidden.
    return panel_ != nullptr && panel_->visible;
}

void ScoreSheetPanel::SetShown(bool shown) {
    // Set before Fill runs, because Fill asks IsShown to decide on the empty notice.
    panel_->visible = shown;
    title_->visible = shown;
    for (GameObject* heading : header_) {
        heading->visible = shown;
    }
    totals_->visible = shown;
    for (auto& row : cells_) {
        for (GameObject* cell : row) {
            cell->visible = shown;
        }
    }
    if (shown) {
        Fill();
    } else {
        // Fill, which otherwise controls this notice, isn't called on hiding.
        empty_->visible = false;
    }
}

void ScoreSheetPanel::Fill() {
    filledFrom_ = store_.GetString(ScoreSheet::kKey, "[]");
    const std::vector<ScoreSheet::Row> rows = ScoreSheet::Parse(filledFrom_);
    const bool spanish = FrontendTexts::IsSpanish(lang);
    // The latest rounds, numbered from the match's first.
    const std::size_t first = rows.size() > kVisibleRows ? rows.size() - kVisibleRows : 0;
    for (int row = 0; row < kVisibleRows; ++row) {
        // With 13 rounds first is 3, so the top row shows index 3 as round 4 and the bottom row
        // index 12 as round 13. With 4 rounds first is 0 and rows 4 to 9 lie past the end.
        const std::size_t i = first + static_cast<std::size_t>(row);
        std::array<std::string, 4> texts;
        if (i < rows.size()) {
            const ScoreSheet::Row& r = rows[i];
            texts = {std::to_string(i + 1), std::to_string(r.playerPoints),
                     std::to_string(r.cpuPoints),
                     StatisticsTexts::CloseName(r.playerClosed, r.kind, spanish)};
        }
        // Rows past the end are written too, as empty strings, to wipe what a longer sheet left
        // there.
        for (int col = 0; col < 4; ++col) {
            cells_[row][col]->Label().text = texts[col];
        }
    }
    empty_->visible = IsShown() && rows.empty();
    totals_->Label().text =
        StatisticsTexts::SheetTotals(store_.GetInt(SettingsKeys::TotalPointsPlayer, 0),
                                     store_.GetInt(SettingsKeys::TotalPointsCpu, 0), spanish);
}

// Reads the labels themselves, so it gives what the last Fill wrote, even while hidden. A row
// outside the table, negative ones included, makes at() throw std::out_of_range.
std::array<std::string, 4> ScoreSheetPanel::RowTexts(int row) const {
    std::array<std::string, 4> texts;
    for (int col = 0; col < 4; ++col) {
        texts[col] = cells_.at(static_cast<std::size_t>(row))[col]->label->text;
    }
    return texts;
}

const std::string& ScoreSheetPanel::TotalsText() const {
    return totals_->label->text;
}
