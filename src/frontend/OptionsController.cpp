/*
 * Builds the options screen and carries each change of a widget into the preference store. Sliders
 * write through callbacks, while toggles are polled: ReadToggles copies the store into remembered
 * values and sets the toggles, and Update compares the two and stores what differs. Awake creates
 * the widgets that Start then fills in, so the order of the two matters. Where a stored number has
 * no toggle of its own, the nearest toggle is shown and the next Update stores that one's value.
 */
#include "frontend/OptionsController.h"

#include <cmath>

#include "frontend/FrontendStyle.h"
#include "frontend/MenuCameraFit.h"
#include "frontend/OptionGroups.h"
#include "frontend/SettingsKeys.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"

namespace {

// Columns and rows of the layout, in world units.
constexpr float kLeft = -5.25f;
// The left column is 4.8 wide, from -5.25 to -0.45; the value texts are right-aligned at this end.
constexpr float kLeftEnd = -0.45f;
constexpr float kRight = 0.3f;
// The three toggles of a group side by side, with a smaller caption.
constexpr float kGroupColumn[] = {kRight, kRight + 1.55f, kRight + 3.45f};
constexpr float kGroupTextSize = 24.0f;
constexpr float kRowCaption[] = {1.95f, 1.0f, 0.05f};
constexpr float kRowControl[] = {1.5f, 0.55f, -0.4f};
constexpr float kRowFlag[] = {-1.05f, -1.65f};
// The accessibility row: two toggles in each column, the last one reaching the right edge.
constexpr float kRowAccess = -2.2f;
// Toggle i reaches from entry i to entry i + 1, so four toggles need five entries; the last is
// only an end.
constexpr float kAccessColumn[] = {kLeft, -2.85f, kRight, 2.9f, 5.5f};
constexpr float kAccessTextSize = 22.0f;
// The single column of a tall window.
constexpr float kTallLeft = -3.0f;
// Shows y from -5 to 5 at least, which holds the title at 4.55 and the privacy button at -4.3.
constexpr float kTallHalfHeight = 5.0f;

// Cuts toward zero and does not round: 3.7 and 3.2 both give 3.
int Trunc(float value) {
    return static_cast<int>(std::trunc(value));
}

// An object without a toggle counts as off; the pointer itself must not be null.
bool IsOn(const GameObject* toggle) {
    return toggle->toggle && toggle->toggle->IsOn();
}

// Changes the state without a notification. ReadToggles sets each member of a group through this,
// the ones that are off included.
void SetOn(GameObject* toggle, bool on) {
    toggle->GetToggle().SetIsOnWithoutNotify(on);
}

}  // namespace

void OptionsController::Awake() {
    BuildObjects();
}

// Besides creating the widgets, this fills options_text at indices 0 to 15. Start dereferences
// each entry to relabel it, so a new caption needs its entry here as well as its text in both
// languages.
void OptionsController::BuildObjects() {
    Scene& scene = *GetScene();
    MenuCameraFit& fit = FrontendStyle::AddCamera(scene);
    title_ = &FrontendStyle::AddText(scene, "title", "Opciones", {0.0f, 2.78f, 0.0f}, 46.0f,
                                     TextAlignment::Center, FrontendStyle::kHeading);
    // `index` is the position both in options_text and in the caption list, which lets Start swap
    // the language with a single loop.
    auto caption = [&](int index, std::string_view name, std::string_view text, float x, float y) {
        options_text[static_cast<std::size_t>(index)] =
            &FrontendStyle::AddText(scene, name, text, {x, y, 0.0f}, FrontendStyle::kBodySize,
                                    TextAlignment::Left, FrontendStyle::kHeading);
    };
    const auto& es = FrontendTexts::OptionCaptions(true);
    // Gives -0.45 + 5.25 = 4.8, centred at -2.85, since a slider is placed by its middle and a
    // caption by its left end.
    const float sliderWidth = kLeftEnd - kLeft;
    const float sliderX = (kLeft + kLeftEnd) / 2.0f;

    // Left column: the three sliders, then sound and the six-card rule. Widgets are created in
    // reading order, which is also the order Tab walks through them.
    caption(3, "velocityCaption", es[3], kLeft, kRowCaption[0]);
    velocitySlider =
        &FrontendStyle::AddSlider(scene, "velocitySlider", {sliderX, kRowControl[0], 0.0f},
                                  sliderWidth, kVelocityMin, kVelocityMax);
    caption(7, "difficultyCaption", es[7], kLeft, kRowCaption[1]);
    // Kept out of options_text: its wording depends on the slider, so SetDifficultyName writes it.
    // The same goes for closeValueText below.
    textDifficulty =
        &FrontendStyle::AddText(scene, "textDifficulty", "", {kLeftEnd, kRowCaption[1], 0.0f},
                                FrontendStyle::kBodySize, TextAlignment::Right);
    difficultySlider =
        &FrontendStyle::AddSlider(scene, "difficultySlider", {sliderX, kRowControl[1], 0.0f},
                                  sliderWidth, kDifficultyMin, kDifficultyMax);
    caption(0, "closeCaption", es[0], kLeft, kRowCaption[2]);
    closeValueText =
        &FrontendStyle::AddText(scene, "closeValueText", "", {kLeftEnd, kRowCaption[2], 0.0f},
                                FrontendStyle::kBodySize, TextAlignment::Right);
    closeSlider = &FrontendStyle::AddSlider(scene, "closeSlider", {sliderX, kRowControl[2], 0.0f},
                                            sliderWidth, kCloseMin, kCloseMax, true);
    soundToggle =
        &FrontendStyle::AddToggle(scene, "soundToggle", es[4], {kLeft, kRowFlag[0], 0.0f}, 4.6f);
    sixCardsToggle =
        &FrontendStyle::AddToggle(scene, "sixCardsToggle", es[9], {kLeft, kRowFlag[1], 0.0f}, 4.6f);
    // A toggle carries its caption in its own label, so the toggle itself takes the place of a
    // caption object.
    options_text[4] = soundToggle;
    options_text[9] = sixCardsToggle;

    // Right column: the three groups, then the two meld toggles.
    caption(1, "deckCaption", es[1], kRight, kRowCaption[0]);
    ToggleGroup& deckGroup = scene.CreateObject("deckGroup").GetToggleGroup();
    ToggleGroup& jokerGroup = scene.CreateObject("jokerGroup").GetToggleGroup();
    ToggleGroup& orderGroup = scene.CreateObject("orderGroup").GetToggleGroup();
    // One toggle of a group, in column `column` of control row `row`.
    auto member = [&](std::string_view name, std::string_view text, int column, int row,
                      ToggleGroup& group) {
        const float x = kGroupColumn[column];
        // Ends 0.1 short of the next column, or of the right edge at 5.5 for the last one. Column
        // 0 gets 1.55 - 0.1 = 1.45 and column 2 gets 5.5 - 3.75 - 0.1 = 1.65.
        const float width = (column < 2 ? kGroupColumn[column + 1] : 5.5f) - x - 0.1f;
        GameObject* o = &FrontendStyle::AddToggle(scene, name, text, {x, kRowControl[row], 0.0f},
                                                  width, &group);
        // Has to happen before PlaceTall: MenuCameraFit records the label size when the toggle is
        // registered and puts that size back at each fit.
        o->Label().size = kGroupTextSize;
        return o;
    };
    // The two numbers read the same in both languages, so these toggles have no entry in
    // options_text.
    toggle40 = member("toggle40", "40", 0, 0, deckGroup);
    toggle48 = member("toggle48", "48", 1, 0, deckGroup);

    caption(2, "jokersCaption", es[2], kRight, kRowCaption[1]);
    nojokersToggle = member("nojokersToggle", es[10], 0, 1, jokerGroup);
    asJokerToggle = member("asJokerToggle", es[11], 1, 1, jokerGroup);
    jokersToggle = member("jokersToggle", es[12], 2, 1, jokerGroup);
    options_text[10] = nojokersToggle;
    options_text[11] = asJokerToggle;
    options_text[12] = jokersToggle;

    caption(5, "orderCaption", es[5], kRight, kRowCaption[2]);
    rankToggle = member("rankToggle", es[13], 0, 2, orderGroup);
    suitToggle = member("suitToggle", es[14], 1, 2, orderGroup);
    freeToggle = member("freeToggle", es[15], 2, 2, orderGroup);
    options_text[13] = rankToggle;
    options_text[14] = suitToggle;
    options_text[15] = freeToggle;

    meldsToggle =
        &FrontendStyle::AddToggle(scene, "meldsToggle", es[6], {kRight, kRowFlag[0], 0.0f}, 4.6f);
    colorToggle =
        &FrontendStyle::AddToggle(scene, "colorToggle", es[8], {kRight, kRowFlag[1], 0.0f}, 4.6f);
    options_text[6] = meldsToggle;
    options_text[8] = colorToggle;

    const auto& access = FrontendTexts::AccessCaptions(true);
    // Names, captions, columns and the members assigned after the loop are matched by index, so
    // their order must agree.
    const char* accessNames[] = {"suitMarksToggle", "largeTextToggle", "reducedMotionToggle",
                                 "confirmDiscardToggle"};
    for (std::size_t i = 0; i < accessToggles_.size(); ++i) {
        const float x = kAccessColumn[i];
        GameObject* o =
            &FrontendStyle::AddToggle(scene, accessNames[i], access[i], {x, kRowAccess, 0.0f},
                                      kAccessColumn[i + 1] - x - 0.1f);
        o->Label().size = kAccessTextSize;
        accessToggles_[i] = o;
    }
    // The same objects under two names: the array serves layout and relabelling, the members serve
    // reading and storing.
    suitMarksToggle = accessToggles_[0];
    largeTextToggle = accessToggles_[1];
    reducedMotionToggle = accessToggles_[2];
    confirmDiscardToggle = accessToggles_[3];

    privacyButton =
        &FrontendStyle::AddButton(scene, "privacyButton", FrontendTexts::PrivacyLabel(true),
                                  {0.0f, -2.82f, 0.0f}, {3.6f, 0.5f}, 22.0f);
    // Comes last because it dereferences the widgets made above, and because their built state is
    // recorded there.
    PlaceTall(fit);
}

void OptionsController::PlaceTall(MenuCameraFit& fit) {
    // The left column, then the right one, then the accessibility toggles two by two: the
    // order Tab walks them, top to bottom.
    fit.SetTallHalfHeight(kTallHalfHeight);
    using Place = MenuCameraFit::Place;
    auto at = [&](GameObject* o, float x, float y) { fit.PlaceTall(*o, Vec2{x, y}); };
    // A toggle whose box starts at `x`, its hit rectangle `width` wide.
    auto toggle = [&](GameObject* o, float x, float y, float width) {
        fit.PlaceTall(
            *o,
            Place{{0.0f, 0.0f}, {x + FrontendStyle::kToggleHeight + 0.1f, y}, std::nullopt, width});
    };
    const float left = kTallLeft;
    const float right = -kTallLeft;
    const float width = right - left;
    at(title_, 0.0f, 4.55f);
    GameObject* sliders[] = {velocitySlider, difficultySlider, closeSlider};
    // Velocity has no value text; its null entry keeps the three arrays in step and is skipped in
    // the loop.
    GameObject* values[] = {nullptr, textDifficulty, closeValueText};
    // Indices into options_text, in the order of the sliders above.
    const int captions[] = {3, 7, 0};
    // Captions stand at 3.9, 3.08 and 2.26, each slider 0.4 below its own: 3.5, 2.68 and 1.86.
    float y = 3.9f;
    for (std::size_t i = 0; i < 3; ++i) {
        at(options_text[static_cast<std::size_t>(captions[i])], left, y);
        if (values[i] != nullptr) {
            at(values[i], right, y);
        }
        fit.PlaceTall(*sliders[i], Place{{0.0f, 0.0f}, {0.0f, y - 0.4f}, std::nullopt, width});
        y -= 0.82f;
    }
    toggle(soundToggle, left, 1.4f, width);
    toggle(sixCardsToggle, left, 0.9f, width);
    // A third of the width of 6, so 2 units each. The deck group has two members and leaves its
    // last third empty.
    const float member = width / 3.0f;
    y = 0.42f;
    // Each call uses the shared y and moves it down by 0.84, so the calls below must stay in
    // screen order. The captions land at 0.42, -0.42 and -1.26, the last toggles at -1.66, above
    // the meld toggle at -2.14.
    auto group = [&](int caption, std::initializer_list<GameObject*> members) {
        at(options_text[static_cast<std::size_t>(caption)], left, y);
        float x = left;
        for (GameObject* o : members) {
            toggle(o, x, y - 0.4f, member);
            x += member;
        }
        y -= 0.84f;
    };
    group(1, {toggle40, toggle48});
    group(2, {nojokersToggle, asJokerToggle, jokersToggle});
    group(5, {rankToggle, suitToggle, freeToggle});
    toggle(meldsToggle, left, -2.14f, width);
    toggle(colorToggle, left, -2.62f, width);
    for (std::size_t i = 0; i < accessToggles_.size(); ++i) {
        // Even indices start at the left edge and odd ones at 0.1. The integer division i / 2
        // makes the rows 0, 0, 1, 1, at -3.15 and -3.65.
        const float x = i % 2 == 0 ? left : 0.1f;
        toggle(accessToggles_[i], x, -3.15f - 0.5f * static_cast<float>(i / 2),
               (i % 2 == 0 ? 0.0f : right) - x);
    }
    at(privacyButton, 0.0f, -4.3f);
}

void OptionsController::Start() {
    // 1. Captions: the scene's are Spanish.
    lang = store_.GetString(SettingsKeys::Lang, "en");
    // The widgets already carry Spanish texts from BuildObjects, so only the other case has work
    // to do. Both caption lists must have an entry for each index looped over here.
    if (!Spanish()) {
        const auto& en = FrontendTexts::OptionCaptions(false);
        for (std::size_t i = 0; i < options_text.size(); ++i) {
            options_text[i]->Label().text = en[i];
        }
        const auto& access = FrontendTexts::AccessCaptions(false);
        for (std::size_t i = 0; i < accessToggles_.size(); ++i) {
            accessToggles_[i]->Label().text = access[i];
        }
        title_->Label().text = "Options";
        privacyButton->Label().text = FrontendTexts::PrivacyLabel(false);
    }
    // 2. The privacy page.
    privacyButton->GetButton().onClick = [this] { PrivacyPolicy(); };
    // 3. and 4. Sliders and their texts, before any callback is bound so that nothing is
    // written while they are set.
    velocitySlider->GetSlider().SetValue(store_.GetFloat(SettingsKeys::Velocity, 0.5f));
    // The default of 0.1 stands for level 1, since the level is the slider's value times 10,
    // truncated.
    difficultySlider->GetSlider().SetValue(store_.GetFloat(SettingsKeys::Difficulty, 0.1f));
    closeSlider->GetSlider().SetValue(store_.GetFloat(SettingsKeys::CloseValue, 5.0f));
    // Read back from the sliders and not from the store, so the texts match what the sliders
    // actually hold.
    SetDifficultyName(Trunc(difficultySlider->GetSlider().Value() * 10.0f));
    SetCloseValueText(Trunc(closeSlider->GetSlider().Value()));
    // 5. Now the callbacks.
    velocitySlider->GetSlider().onValueChanged = [this](float v) { ChangeVelocity(v); };
    difficultySlider->GetSlider().onValueChanged = [this](float v) { ChangeDifficulty(v); };
    closeSlider->GetSlider().onValueChanged = [this](float v) { ChangeCloseValue(v); };
    // 6. The toggles.
    ReadToggles();
}

// Must run before the first Update, which treats a difference between a toggle and its remembered
// value as a change by the player. The remembered values keep the stored numbers unaltered: a
// deckSize of 50 shows toggle48, differs from 48, and is stored as 48 by Update.
void OptionsController::ReadToggles() {
    // The defaults agree with the toggles they lead to (rank 1, suit 0 and free 0 show rank; 48
    // shows toggle48; 2 shows jokersToggle). Opening the screen with none of these keys stored
    // therefore writes none of them.
    valueSound = store_.GetInt(SettingsKeys::Sound, 1);
    rankValue = store_.GetInt(SettingsKeys::RankValue, 1);
    suitValue = store_.GetInt(SettingsKeys::SuitValue, 0);
    freeValue = store_.GetInt(SettingsKeys::FreeValue, 0);
    meldsValue = store_.GetInt(SettingsKeys::MeldsValue, 1);
    colorValue = store_.GetInt(SettingsKeys::ColorValue, 1);
    sixCardsValue = store_.GetInt(SettingsKeys::SixCardsValue, 1);
    deckSize = store_.GetInt(SettingsKeys::DeckSize, 48);
    typeJoker = store_.GetInt(SettingsKeys::TypeJoker, 2);
    suitMarksValue = store_.GetInt(SettingsKeys::SuitMarksValue, 0);
    largeTextValue = store_.GetInt(SettingsKeys::LargeTextValue, 0);
    reducedMotionValue = store_.GetInt(SettingsKeys::ReducedMotionValue, 0);
    confirmDiscardValue = store_.GetInt(SettingsKeys::ConfirmDiscardValue, 0);

    // Only 1 counts as on. A stored 2 shows the toggle off, and Update then replaces it with 0.
    SetOn(soundToggle, valueSound == 1);
    SetOn(meldsToggle, meldsValue == 1);
    SetOn(colorToggle, colorValue == 1);
    SetOn(sixCardsToggle, sixCardsValue == 1);
    SetOn(suitMarksToggle, suitMarksValue == 1);
    SetOn(largeTextToggle, largeTextValue == 1);
    SetOn(reducedMotionToggle, reducedMotionValue == 1);
    SetOn(confirmDiscardToggle, confirmDiscardValue == 1);

    // All three values are needed to pick one toggle. With rank and suit both 1 the rank toggle
    // shows, and Update then stores 0 for suit.
    const auto order = OptionGroups::TogglesForOrdering(rankValue, suitValue, freeValue);
    SetOn(rankToggle, order.rank);
    SetOn(suitToggle, order.suit);
    SetOn(freeToggle, order.free);

    const bool forty = OptionGroups::ShowsDeck40(deckSize);
    SetOn(toggle40, forty);
    SetOn(toggle48, !forty);

    const auto jokers = OptionGroups::TogglesForJokerScheme(typeJoker);
    SetOn(nojokersToggle, jokers.none);
    SetOn(asJokerToggle, jokers.aceOfOros);
    SetOn(jokersToggle, jokers.twoJokers);
}

// Polls the toggles' state, so it does not matter what switched a toggle. Moving the ordering from
// rank to suit changes two flags, and each is stored under its own key in the same pass.
void OptionsController::Update(float dt) {
    (void)dt;
    SyncFlag(*soundToggle, valueSound, SettingsKeys::Sound);
    SyncFlag(*rankToggle, rankValue, SettingsKeys::RankValue);
    SyncFlag(*suitToggle, suitValue, SettingsKeys::SuitValue);
    SyncFlag(*freeToggle, freeValue, SettingsKeys::FreeValue);
    SyncFlag(*meldsToggle, meldsValue, SettingsKeys::MeldsValue);
    SyncFlag(*colorToggle, colorValue, SettingsKeys::ColorValue);
    SyncFlag(*sixCardsToggle, sixCardsValue, SettingsKeys::SixCardsValue);
    SyncFlag(*suitMarksToggle, suitMarksValue, SettingsKeys::SuitMarksValue);
    SyncFlag(*largeTextToggle, largeTextValue, SettingsKeys::LargeTextValue);
    SyncFlag(*reducedMotionToggle, reducedMotionValue, SettingsKeys::ReducedMotionValue);
    SyncFlag(*confirmDiscardToggle, confirmDiscardValue, SettingsKeys::ConfirmDiscardValue);

    // Writes only for a toggle that is on, so a moment with neither on leaves the stored size
    // alone. The comparison with deckSize keeps a steady toggle from saving on every frame.
    if (IsOn(toggle40) && deckSize != 40) {
        deckSize = 40;
        Store(SettingsKeys::DeckSize, deckSize);
    }
    if (IsOn(toggle48) && deckSize != 48) {
        deckSize = 48;
        Store(SettingsKeys::DeckSize, deckSize);
    }

    // The braces fill JokerToggles in the order of its members: none, aceOfOros, twoJokers.
    // Swapping two arguments would still compile and store the wrong scheme.
    const auto scheme = OptionGroups::JokerSchemeShown(
        {IsOn(nojokersToggle), IsOn(asJokerToggle), IsOn(jokersToggle)});
    // An empty result means all three are off; the stored scheme then stays.
    if (scheme && *scheme != typeJoker) {
        typeJoker = *scheme;
        Store(SettingsKeys::TypeJoker, typeJoker);
    }
}

// `remembered` refers to the controller's own member, and updating it here is what limits the
// write to one per change.
void OptionsController::SyncFlag(const GameObject& toggle, std::int32_t& remembered,
                                 std::string_view key) {
    const std::int32_t shown = IsOn(&toggle) ? 1 : 0;
    if (shown != remembered) {
        remembered = shown;
        Store(key, shown);
    }
}

// Saves with each change, so nothing has to be flushed when the screen is left.
void OptionsController::Store(std::string_view key, std::int32_t value) {
    store_.SetInt(key, value);
    store_.Save();
}

// Bound only after Start has set the slider, so the stored value is not written back while
// loading.
void OptionsController::ChangeVelocity(float value) {
    store_.SetFloat(SettingsKeys::Velocity, value);
    store_.Save();
}

void OptionsController::ChangeDifficulty(float value) {
    store_.SetFloat(SettingsKeys::Difficulty, value);
    store_.Save();
    // The store keeps the raw slider value while the text shows its level: 0.37 is stored as it is
    // and shown as level 3.
    SetDifficultyName(Trunc(value * 10.0f));
}

void OptionsController::ChangeCloseValue(float value) {
    store_.SetFloat(SettingsKeys::CloseValue, value);
    store_.Save();
    // Here, too, the fraction is dropped for the text only; the store receives the value as the
    // slider reports it.
    SetCloseValueText(Trunc(value));
}

// Start loads the language before the first call, since Spanish() picks the wording. `_value` is
// the whole level, already multiplied by 10 and truncated by the caller.
void OptionsController::SetDifficultyName(int _value) {
    textDifficulty->Label().text = FrontendTexts::LevelName(_value, Spanish());
}

void OptionsController::SetCloseValueText(int _value) {
    closeValueText->Label().text = FrontendTexts::CloseValueText(_value, Spanish());
}

void OptionsController::PrivacyPolicy() {
    // A failed open is only logged; the screen shows no message and stays usable.
    if (!GetScene()->OpenURL(privacyPolicyUrl_)) {
        Log::Warning("Could not open the privacy policy at " + privacyPolicyUrl_);
    }
}
