/*
 * Lays the rules out as columns of separate text lines and scrolls by moving those lines inside a
 * reading area. Awake builds four columns, one for each pairing of language and window shape,
 * before the language is known. Start reads the language, and FitView picks the column and sizes
 * the area. From then on Update refits when the window changes, turns input into a scroll offset
 * and calls Place, which reads shown_ and so must not run before FitView has set it.
 */
#include "frontend/RulesController.h"

#include <cmath>

#include "frontend/FrontendStyle.h"
#include "frontend/FrontendTexts.h"
#include "frontend/HomePanel.h"
#include "frontend/MenuCameraFit.h"
#include "frontend/RulesText.h"
#include "frontend/SettingsKeys.h"
#include "frontend/TextWrap.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"

namespace {

constexpr float kHeadingSize = 30.0f;
constexpr float kBodySize = 24.0f;
constexpr float kHeadingGap = 0.22f;
constexpr float kParagraphGap = 0.12f;
constexpr float kScrollBarX = 5.1f;
constexpr float kThumbSize = 0.32f;
constexpr float kTallTitleSize = 40.0f;
constexpr float kTallHalfHeight = 5.2f;

// Gives a line's height in world units from its font size, at 100 pixels to the unit: body text at
// 24 gives 0.3168 and a heading at 30 gives 0.396.
float LineHeight(float fontSize) {
    return fontSize * 1.32f / 100.0f;
}

}  // namespace

void RulesController::Awake() {
    Scene& scene = *GetScene();
    fit_ = &FrontendStyle::AddCamera(scene);
    // Here Up and Down scroll the text.
    scene.SetArrowKeysMoveFocus(false);
    title_ = &FrontendStyle::AddText(scene, "title", RulesText::Title(true), {0.0f, 2.78f, 0.0f},
                                     46.0f, TextAlignment::Center, FrontendStyle::kHeading);
    fit_->Anchor(*title_, {0.0f, 1.0f}, {0.0f, -0.42f});
    // On a tall window: beside the corner menu button, the column a little shorter than the
    // window so that the text is drawn larger.
    fit_->PlaceTall(*title_,
                    MenuCameraFit::Place{
                        {0.0f, 1.0f}, {0.7f, -0.42f}, std::nullopt, std::nullopt, kTallTitleSize});
    fit_->SetTallHalfHeight(kTallHalfHeight);
    panel_ = &FrontendStyle::AddImage(scene, "rulesPanel", "Images/Panel", {}, {}, 0);
    panel_->color = {1.0f, 1.0f, 1.0f, 0.9f};
    track_ = &FrontendStyle::AddImage(scene, "scrollTrack", "Images/SliderTrack", {}, {}, 5);
    // The image is turned a quarter, so its size.x runs up the screen; that is why FitView puts
    // the area's height into the first component.
    track_->rotation = 90.0f;
    thumb_ = &FrontendStyle::AddImage(scene, "scrollThumb", "Images/SliderKnob",
                                      {kScrollBarX, kViewTop, 0.0f}, {kThumbSize, kThumbSize}, 6);

    es_ = BuildColumn("es_text", true, kTextLeft, kTextWidth);
    en_ = BuildColumn("en_text", false, kTextLeft, kTextWidth);
    esTall_ = BuildColumn("es_tall_text", true, kTallTextLeft, kTallTextWidth);
    enTall_ = BuildColumn("en_tall_text", false, kTallTextLeft, kTallTextWidth);
    es_text = es_.parent;
    en_text = en_.parent;
    es_tall_text = esTall_.parent;
    en_tall_text = enTall_.parent;
}

// Stacks lines downwards, with y as the distance from the top of the content, and records each
// line's top and height. The objects are created at height 0 and get their real position from
// Place. Paragraphs are wrapped, headings are not; wrapping and line heights both use the text
// scale at the time of building.
RulesController::Column RulesController::BuildColumn(std::string_view name, bool spanish,
                                                     float left, float width) {
    Scene& scene = *GetScene();
    Column column;
    GameObject& parent = scene.CreateObject(name);
    column.parent = &parent;
    float y = 0.0f;
    auto add = [&](const std::string& text, float size, Color color) {
        GameObject& o = FrontendStyle::AddText(scene, "rulesLine", text, {left, 0.0f, 0.0f}, size,
                                               TextAlignment::Left, color);
        o.parent = &parent;
        const float height = LineHeight(size * scene.TextScale());
        column.lines.push_back({&o, y, height});
        y += height;
    };
    const float widthPixels = width * 100.0f;
    bool first = true;
    for (const auto& section : RulesText::Sections(spanish)) {
        // The first heading gets no gap, so the text starts at 0. At text scale 1 that heading
        // ends at 0.396 and the first paragraph begins at 0.516.
        if (!first) {
            y += kHeadingGap;
        }
        first = false;
        add(section.title, kHeadingSize, FrontendStyle::kHeading);
        for (const auto& paragraph : section.paragraphs) {
            y += kParagraphGap;
            for (const auto& line :
                 TextWrap::Wrap(paragraph, widthPixels, kBodySize * scene.TextScale())) {
                add(line, kBodySize, FrontendStyle::kText);
            }
        }
    }
    column.height = y;
    return column;
}

void RulesController::Start() {
    lang = store_.GetString(SettingsKeys::Lang, "en");
    title_->Label().text = RulesText::Title(FrontendTexts::IsSpanish(lang));
    FitView();
}

void RulesController::ShowColumn() {
    const bool spanish = FrontendTexts::IsSpanish(lang);
    for (Column* c : {&es_, &en_, &esTall_, &enTall_}) {
        c->parent->visible = false;
    }
    shown_ = fittedTall_ ? (spanish ? &esTall_ : &enTall_) : (spanish ? &es_ : &en_);
    shown_->parent->visible = true;
}

void RulesController::FitView() {
    const Vec2i screen = GetScene()->ScreenSize();
    const float half = fit_->HalfHeightFor(screen);
    fittedHalfHeight_ = half;
    const bool tall = MenuCameraFit::IsTall(screen);
    // shown_ is null on the first call, which forces a column to be chosen even when the window is
    // wide and fittedTall_ already holds false. The choice comes before SetSizes, which needs the
    // height of the column shown.
    if (tall != fittedTall_ || shown_ == nullptr) {
        fittedTall_ = tall;
        // Another wrapping of the same text: reading starts over at its top.
        scroll_.ScrollTo(0.0f);
        ShowColumn();
    }
    // A half height one unit over the design one moves the top from 2.25 to 3.25 and the bottom
    // from -2.95 to -3.95.
    const float extra = half - MenuCameraFit::kDesignHalfHeight;
    viewTop_ = kViewTop + extra;
    viewBottom_ = kViewBottom - extra;
    const float height = viewTop_ - viewBottom_;
    const float middle = (viewTop_ + viewBottom_) / 2.0f;
    const float panelWidth = tall ? 2.0f * MenuCameraFit::kTallHalfWidth - 0.2f : kTextWidth + 1.2f;
    const float barX = tall ? kTallTextLeft + kTallTextWidth + 0.3f : kScrollBarX;
    panel_->position = {0.0f, middle, 0.0f};
    panel_->size = {panelWidth, height + 0.5f};
    thumb_->position.x = barX;
    track_->position = {barX, middle, 0.0f};
    track_->size = {height - 0.1f, 0.16f};
    scroll_.SetSizes(shown_->height + 0.1f, height);
    // Called directly, since a resize can move the area while the offset stays the same, and
    // Update would then find nothing to place.
    Place();
}

void RulesController::Update(float dt) {
    (void)dt;
    // Dropping the drag keeps the text from jumping if the dialog closes while the pointer is
    // still held.
    if (homePanel_ != nullptr && homePanel_->IsShown()) {
        dragging_ = false;
        return;
    }
    const Vec2i screen = GetScene()->ScreenSize();
    if (fit_->HalfHeightFor(screen) != fittedHalfHeight_ ||
        MenuCameraFit::IsTall(screen) != fittedTall_) {
        FitView();
    }
    HandleInput();
    if (scroll_.Offset() != placedOffset_) {
        Place();
    }
}

void RulesController::HandleInput() {
    Scene& scene = *GetScene();
    const InputState& input = scene.Input();
    if (input.GetKeyDown(Key::Down)) {
        scroll_.ScrollBy(kLineStep);
    }
    if (input.GetKeyDown(Key::Up)) {
        scroll_.ScrollBy(-kLineStep);
    }
    // A page keeps two lines of the one before, so no line straddling its edge goes unseen.
    const float page = viewTop_ - viewBottom_ - 2.0f * kLineStep;
    if (input.GetKeyDown(Key::PageDown)) {
        scroll_.ScrollBy(page);
    }
    if (input.GetKeyDown(Key::PageUp)) {
        scroll_.ScrollBy(-page);
    }
    if (input.GetKeyDown(Key::Home)) {
        scroll_.ScrollTo(0.0f);
    }
    if (input.GetKeyDown(Key::End)) {
        scroll_.ScrollTo(scroll_.MaxOffset());
    }
    if (input.wheelY != 0.0f) {
        // Wheel up (away from the player) goes back towards the top.
        scroll_.ScrollBy(-input.wheelY * kLineStep * 3.0f);
    }

    bool down = input.mouseDown;
    bool held = input.mouseHeld;
    Vec2 screen = input.mousePosition;
    if (input.touchCount > 0) {
        const Touch& t = input.GetTouch(0);
        screen = t.position;
        down = t.phase == TouchPhase::Began;
        held = t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary;
    }
    const Vec2 world = scene.ScreenToWorld(screen);
    if (down) {
        // A press outside the area clears the flag, so sliding into the text with the button held
        // scrolls nothing. On a wide window the reach to either side is 5.35 plus 0.2 units.
        dragging_ = world.y <= viewTop_ && world.y >= viewBottom_ &&
                    std::fabs(world.x) <= panel_->size.x / 2.0f + 0.2f;
        dragY_ = world.y;
    } else if (held && dragging_) {
        // The text follows the pointer: moving it up shows what lies further down.
        scroll_.ScrollBy(world.y - dragY_);
        dragY_ = world.y;
    } else {
        dragging_ = false;
    }
}

void RulesController::Place() {
    placedOffset_ = scroll_.Offset();
    for (Line& line : shown_->lines) {
        const float top = viewTop_ - (line.top - placedOffset_);
        const float bottom = top - line.height;
        line.object->position.y = top - line.height / 2.0f;
        // Lines are not clipped here, so one shows only when it fits whole. The 0.01 margin keeps
        // rounding from hiding a line flush with an edge. With the area's top at 2.25 and an
        // offset of 0.34, the first heading's top lands at 2.59 and it hides.
        line.object->visible = top <= viewTop_ + 0.01f && bottom >= viewBottom_ - 0.01f;
    }
    // The thumb's centre stays half its size inside both ends: in an area 5.2 high it travels
    // 4.88, from 2.09 at progress 0 to -2.79 at progress 1.
    const float travel = (viewTop_ - viewBottom_) - kThumbSize;
    thumb_->position.y = viewTop_ - kThumbSize / 2.0f - scroll_.Progress() * travel;
    thumb_->visible = scroll_.MaxOffset() > 0.0f;
}
