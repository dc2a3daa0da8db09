/*
 * Builds the screen once in Awake at its wide-window positions and gives the camera fit a second
 * set of positions for the table on tall windows. Start wires the buttons, reads the language and
 * fills the texts through Refresh; after that, Update adapts only what depends on the window's
 * shape. A click on reset merely opens the question: Yes erases, hides it and refreshes, while No
 * just hides it. The panel's visibility is the single record of whether the question is open.
 */
#include "frontend/StatisticsController.h"

#include "frontend/FrontendStyle.h"
#include "frontend/FrontendTexts.h"
#include "frontend/HomePanel.h"
#include "frontend/MenuCameraFit.h"
#include "frontend/SettingsKeys.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"

namespace {

// Written by the table's Hint button; a store without it shows 0.
constexpr std::string_view kHintsUsedKey = "hintsUsed";

// Wide layout: the column of level n is centred at -1.6 + 1.28 * n, so level 5 stands at 4.8. Rows
// go down from kFirstRowY.
constexpr float kCaptionX = -5.35f;
constexpr float kFirstColumnX = -1.6f;
constexpr float kColumnStep = 1.28f;
constexpr float kHeaderY = 2.0f;
constexpr float kFirstRowY = 1.55f;
constexpr float kRowStep = 0.36f;
constexpr float kCellSize = 21.0f;
// Above the menu button: while the reset question shows, nothing else on the screen is live.
constexpr int kDialogOrder = HomePanel::kSortingOrder + 10;
// The tall table: captions at the left, three level columns, the upper half above the lower.
constexpr float kTallHalfHeight = 5.3f;
constexpr float kTallCaptionX = -3.0f;
constexpr float kTallColumnX[] = {0.45f, 1.6f, 2.75f};
constexpr float kTallHeaderY[] = {3.95f, 0.05f};
constexpr float kTallRowStep = 0.34f;
constexpr int kTallColumns = 3;
// Larger text on the tall table: each column's level names keep clear of the next column's and
// of the view's edge (every name fits at the normal size), the lines below it within the view.
constexpr float kTallViewHalfWidth = MenuCameraFit::kTallHalfWidth;
// The names are centred, so neighbours meet when half of each width adds up to the column
// distance: 0.64 + 0.5 = 1.14 stays inside the 1.15 between the first two columns. The last width
// is twice the distance from its column to the view's edge, less 0.04.
constexpr float kTallLevelNameWidth[] = {1.28f, 1.0f,
                                         2.0f * (kTallViewHalfWidth - kTallColumnX[2]) - 0.04f};
// These lines are left-aligned from x = -3, so the room up to the right edge is the half width
// plus 3, less a small margin.
constexpr float kTallLineWidth = kTallViewHalfWidth - kTallCaptionX - 0.06f;

// Gives a winning streak its plus sign: 3 becomes "+3", while -2 and 0 stay as to_string writes
// them.
std::string Signed(int value) {
    return value > 0 ? "+" + std::to_string(value) : std::to_string(value);
}

}  // namespace

void StatisticsController::Awake() {
    BuildObjects();
}

// Texts given here are provisional; Refresh replaces them once Start has read the language.
// PlaceTall comes last because it uses the pointers stored on the way.
void StatisticsController::BuildObjects() {
    Scene& scene = *GetScene();
    MenuCameraFit& fit = FrontendStyle::AddCamera(scene);
    title_ = &FrontendStyle::AddText(scene, "statisticsTitle", StatisticsTexts::Title(true),
                                     {0.0f, 2.65f, 0.0f}, 40.0f, TextAlignment::Center,
                                     FrontendStyle::kHeading);
    for (int level = 0; level < MatchStatistics::kLevels; ++level) {
        const float x = kFirstColumnX + kColumnStep * static_cast<float>(level);
        levelNames_[level] = &FrontendStyle::AddText(
            scene, "levelName" + std::to_string(level), "", {x, kHeaderY, 0.0f}, kCellSize,
            TextAlignment::Center, FrontendStyle::kHeading);
    }
    for (int row = 0; row < StatisticsTexts::kRowCount; ++row) {
        const float y = kFirstRowY - kRowStep * static_cast<float>(row);
        rowCaptions_[row] =
            &FrontendStyle::AddText(scene, "statRow" + std::to_string(row), "",
                                    {kCaptionX, y, 0.0f}, kCellSize, TextAlignment::Left);
        lowerCaptions_[row] =
            &FrontendStyle::AddText(scene, "statLowerRow" + std::to_string(row), "",
                                    {kCaptionX, y, 0.0f}, kCellSize, TextAlignment::Left);
        // On the wide layout these lie exactly on the upper captions, so they stay hidden until
        // Update finds a tall window.
        lowerCaptions_[row]->visible = false;
        for (int level = 0; level < MatchStatistics::kLevels; ++level) {
            const float x = kFirstColumnX + kColumnStep * static_cast<float>(level);
            cells_[row][level] = &FrontendStyle::AddText(
                scene, "statCell" + std::to_string(row) + "_" + std::to_string(level), "",
                {x, y, 0.0f}, kCellSize, TextAlignment::Center, FrontendStyle::kDim);
        }
    }
    // One step below the last row: for ten rows, 1.55 - 3.6 = -2.05.
    const float belowRows = kFirstRowY - kRowStep * static_cast<float>(StatisticsTexts::kRowCount);
    hints_ =
        &FrontendStyle::AddText(scene, "hintsUsedText", "", {kCaptionX, belowRows - 0.2f, 0.0f},
                                kCellSize, TextAlignment::Left);
    online_ =
        &FrontendStyle::AddText(scene, "onlineRecordText", "", {kCaptionX, belowRows - 0.58f, 0.0f},
                                kCellSize, TextAlignment::Left);
    resetButton = &FrontendStyle::AddButton(scene, "resetButton", StatisticsTexts::ResetLabel(true),
                                            {4.2f, -2.7f, 0.0f}, {1.8f, 0.6f}, 26.0f);

    // The confirmation: a veil that takes every click beside its buttons, a panel, Yes and No.
    veil_ = &FrontendStyle::AddImage(scene, "resetVeil", "Images/Felt", {0.0f, 0.0f, 0.0f},
                                     {11.36f, 6.4f}, kDialogOrder);
    veil_->color = {0.0f, 0.0f, 0.0f, 0.55f};
    // No handler is given to the veil's button, so a click it takes changes nothing.
    veil_->GetButton();
    panel_ = &FrontendStyle::AddImage(scene, "resetPanel", "Images/Panel", {0.0f, 0.0f, 0.0f},
                                      {5.4f, 3.0f}, kDialogOrder + 1);
    question_ = &FrontendStyle::AddText(
        scene, "resetQuestion", StatisticsTexts::ResetQuestion(true), {0.0f, 0.55f, 0.0f}, 34.0f);
    // The question and both buttons share the order above the panel, which itself lies one above
    // the veil.
    question_->sortingOrder = kDialogOrder + 2;
    // No first in the Tab order, so a stray Enter keeps the statistics.
    noButton =
        &FrontendStyle::AddButton(scene, "resetNoButton", "No", {1.1f, -0.6f, 0.0f}, {1.7f, 0.7f});
    noButton->sortingOrder = kDialogOrder + 2;
    yesButton = &FrontendStyle::AddButton(scene, "resetYesButton", "Sí", {-1.1f, -0.6f, 0.0f},
                                          {1.7f, 0.7f});
    yesButton->sortingOrder = kDialogOrder + 2;
    PlaceTall(fit);
}

// Gives the table, title, lower lines and reset button their tall positions. The parts of the
// question are not listed and get no second position here.
void StatisticsController::PlaceTall(MenuCameraFit& fit) {
    fit.SetTallHalfHeight(kTallHalfHeight);
    auto at = [&](GameObject* o, float x, float y) { fit.PlaceTall(*o, Vec2{x, y}); };
    at(title_, 0.0f, 4.6f);
    for (int level = 0; level < MatchStatistics::kLevels; ++level) {
        // Level 4 gives half 1 and column 1, so its name goes to x = 1.6, y = 0.05, and its row 2
        // to 0.05 - 0.34 * 3 = -0.97.
        const int half = level / kTallColumns;
        const float x = kTallColumnX[level % kTallColumns];
        at(levelNames_[level], x, kTallHeaderY[half]);
        for (int row = 0; row < StatisticsTexts::kRowCount; ++row) {
            // The header takes the half's first line, so row 0 starts one step below it; the
            // captions use the same row + 1 to stay level with their cells.
            at(cells_[row][level], x,
               kTallHeaderY[half] - kTallRowStep * static_cast<float>(row + 1));
        }
    }
    for (int row = 0; row < StatisticsTexts::kRowCount; ++row) {
        const float below = kTallRowStep * static_cast<float>(row + 1);
        at(rowCaptions_[row], kTallCaptionX, kTallHeaderY[0] - below);
        at(lowerCaptions_[row], kTallCaptionX, kTallHeaderY[1] - below);
    }
    at(hints_, kTallCaptionX, -3.8f);
    at(online_, kTallCaptionX, -4.15f);
    at(resetButton, 0.0f, -4.75f);
}

void StatisticsController::Update(float dt) {
    (void)dt;
    // The shape is read anew on each update, so captions and text widths follow a window that is
    // resized while the screen is open.
    const bool tall = MenuCameraFit::IsTall(GetScene()->ScreenSize());
    for (GameObject* caption : lowerCaptions_) {
        caption->visible = tall;
    }
    for (int level = 0; level < MatchStatistics::kLevels; ++level) {
        // Written in both cases, so a limit set while the window was tall does not linger after it
        // becomes wide.
        levelNames_[level]->Label().maxWidth =
            tall ? kTallLevelNameWidth[level % kTallColumns] : 0.0f;
    }
    for (GameObject* line : {hints_, online_}) {
        line->Label().maxWidth = tall ? kTallLineWidth : 0.0f;
    }
    // The visible area can change while the question is open, so the veil is fitted again to keep
    // covering it.
    if (ConfirmationShown()) {
        FrontendStyle::CoverCameraView(*GetScene(), *veil_);
    }
}

void StatisticsController::Start() {
    resetButton->GetButton().onClick = [this] { ResetClick(); };
    yesButton->GetButton().onClick = [this] { ConfirmReset(); };
    noButton->GetButton().onClick = [this] { CancelReset(); };
    // The language must be read before Refresh, which picks every text by it.
    lang = store_.GetString(SettingsKeys::Lang, "en");
    // BuildObjects leaves the parts of the question as they were created; this hides them and
    // makes the reset button usable.
    SetConfirmation(false);
    Refresh();
}

void StatisticsController::Refresh() {
    const bool spanish = FrontendTexts::IsSpanish(lang);
    title_->Label().text = StatisticsTexts::Title(spanish);
    const auto& captions = StatisticsTexts::RowCaptions(spanish);
    for (int row = 0; row < StatisticsTexts::kRowCount; ++row) {
        rowCaptions_[row]->Label().text = captions[row];
        lowerCaptions_[row]->Label().text = captions[row];
    }
    const MatchStatistics stats(store_);
    for (int level = 0; level < MatchStatistics::kLevels; ++level) {
        levelNames_[level]->Label().text = FrontendTexts::LevelName(level, spanish);
        const MatchStatistics::Level s = stats.Read(level);
        const bool anyRound = s.rounds > 0;
        // The order must match StatisticsTexts::RowCaptions, since captions and values are paired
        // by row index alone. A new statistic needs its place in both and a larger kRowCount.
        const std::array<std::string, StatisticsTexts::kRowCount> values = {
            std::to_string(s.played),
            std::to_string(s.won),
            std::to_string(s.rounds),
            std::to_string(s.knocks),
            std::to_string(s.menosDiez),
            std::to_string(s.tolvena),
            anyRound ? std::to_string(s.bestRound) : std::string(StatisticsTexts::kNone),
            anyRound ? std::to_string(s.worstRound) : std::string(StatisticsTexts::kNone),
            Signed(s.streak),
            std::to_string(s.bestStreak),
        };
        for (int row = 0; row < StatisticsTexts::kRowCount; ++row) {
            cells_[row][level]->Label().text = values[row];
        }
    }
    hints_->Label().text = StatisticsTexts::HintsUsed(store_.GetInt(kHintsUsedKey, 0), spanish);
    // Stays empty when the key is absent, so a player without a rating is told apart from one
    // whose stored rating is 0.
    std::optional<int> rating;
    if (store_.HasKey(SettingsKeys::OnlineRating)) {
        rating = store_.GetInt(SettingsKeys::OnlineRating, 0);
    }
    online_->Label().text = StatisticsTexts::OnlineRecord(
        store_.GetInt(SettingsKeys::PlayerWinsOnline, 0),
        store_.GetInt(SettingsKeys::PlayerLosesOnline, 0), spanish, rating);
    resetButton->Label().text = StatisticsTexts::ResetLabel(spanish);
    question_->Label().text = StatisticsTexts::ResetQuestion(spanish);
    yesButton->Label().text = FrontendTexts::YesLabel(spanish);
    noButton->Label().text = FrontendTexts::NoLabel(spanish);
}

void StatisticsController::ResetClick() {
    SetConfirmation(true);
}

void StatisticsController::ConfirmReset() {
    // Keeps a call made while the question is hidden from erasing anything.
    if (!ConfirmationShown()) {
        return;
    }
    MatchStatistics(store_).Reset();
    SetConfirmation(false);
    // The cells hold copies of the figures as text, so they must be filled again from the store
    // after the reset.
    Refresh();
}

void StatisticsController::CancelReset() {
    SetConfirmation(false);
}

bool StatisticsController::TakeEscape() {
    if (!ConfirmationShown()) {
        return false;
    }
    CancelReset();
    return true;
}

// The null test makes this false before Awake has built the panel.
bool StatisticsController::ConfirmationShown() const {
    return panel_ != nullptr && panel_->visible;
}

// Both indices are checked by at(), which throws when out of range; a negative one turns into a
// huge unsigned value and throws too. The cells exist only after Awake.
const std::string& StatisticsController::Cell(int row, int level) const {
    return cells_.at(static_cast<std::size_t>(row))
        .at(static_cast<std::size_t>(level))
        ->label->text;
}

// Switches all five parts together, because ConfirmationShown looks at the panel alone and relies
// on the others agreeing with it. The reset button is disabled for as long as the question is
// open.
void StatisticsController::SetConfirmation(bool shown) {
    veil_->visible = shown;
    panel_->visible = shown;
    question_->visible = shown;
    yesButton->visible = shown;
    noButton->visible = shown;
    resetButton->GetButton().interactable = !shown;
    if (shown) {
        // Fits the veil at once, so it need not wait for the next Update to cover the view.
        FrontendStyle::CoverCameraView(*GetScene(), *veil_);
    }
}
