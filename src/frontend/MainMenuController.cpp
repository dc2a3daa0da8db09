/*
 * Builds the main menu in Awake, binds its buttons in Start and keeps its labels in the current
 * language. The language travels through the preference store: Awake writes a first value when the
 * key is absent, Start reads it into lang, and the two language buttons replace both. Whenever
 * lang changes, SetLanguageButtons and ChangeLang bring the widgets in line with it. Start and the
 * label code use the widget pointers unchecked, so Awake must have run before them.
 */
#include "frontend/MainMenuController.h"

#include "TolvenaVersion.h"
#include "frontend/FrontendStyle.h"
#include "frontend/FrontendTexts.h"
#include "frontend/HomePanel.h"
#include "frontend/LanguageChoice.h"
#include "frontend/MenuCameraFit.h"
#include "frontend/ScreenShape.h"
#include "frontend/SettingsKeys.h"
#include "frontend/StatisticsTexts.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"

namespace {

void SetUsable(GameObject& button, bool usable) {
    button.GetButton().enabled = usable;
    button.GetButton().interactable = usable;
}

}  // namespace

void MainMenuController::Awake() {
    Scene& scene = *GetScene();
    // The presence of the key, not its value, decides: a language saved earlier is kept even if
    // the system's has changed since.
    if (!store_.HasKey(SettingsKeys::Lang)) {
        lang = LanguageChoice::FirstStartLanguage(scene.SystemLanguage());
        store_.SetString(SettingsKeys::Lang, lang);
        store_.Save();
        Log::Info("First start: language " + lang);
    }
    scene.SetTargetFrameRate(60);
    // Any value other than 1, a missing key included, runs the screen check. SetInitConf then
    // stores the 1 that skips it next time.
    if (store_.GetInt(SettingsKeys::InitConf, 0) != 1) {
        SetInitConf(scene.ScreenSize());
    }
    BuildObjects();
}

void MainMenuController::BuildObjects() {
    Scene& scene = *GetScene();
    MenuCameraFit& fit = FrontendStyle::AddCamera(scene);
    cam = fit.Object();
    logo_ =
        &FrontendStyle::AddImage(scene, "logo", "Images/Logo", {0.0f, 1.85f, 0.0f}, {4.6f, 1.8f});

    // Spanish labels are the scene's own; ChangeLang sets the current language's.
    const Vec2 size{3.0f, 0.72f};
    playButton =
        &FrontendStyle::AddButton(scene, "playButton", "Jugar", {0.0f, 0.45f, 0.0f}, size, 32.0f);
    multiplayerButton = &FrontendStyle::AddButton(scene, "multiplayerButton", "Multijugador",
                                                  {0.0f, -0.42f, 0.0f}, size, 32.0f);
    optionsButton = &FrontendStyle::AddButton(scene, "optionsButton", "Opciones",
                                              {0.0f, -1.29f, 0.0f}, size, 32.0f);
    rulesButton = &FrontendStyle::AddButton(scene, "rulesButton", "Reglas", {0.0f, -2.16f, 0.0f},
                                            size, 32.0f);
    statisticsButton = &FrontendStyle::AddButton(scene, "statisticsButton", "Estadísticas",
                                                 {4.55f, 2.78f, 0.0f}, {2.0f, 0.56f}, 24.0f);
    esButton = &FrontendStyle::AddButton(scene, "esButton", "Español", {3.05f, -2.8f, 0.0f},
                                         {1.6f, 0.52f}, 24.0f);
    enButton = &FrontendStyle::AddButton(scene, "enButton", "English", {4.7f, -2.8f, 0.0f},
                                         {1.6f, 0.52f}, 24.0f);
    // The version is joined to "v" as adjacent literals, so TOLVENA_VERSION has to expand to a
    // string literal.
    GameObject& version =
        FrontendStyle::AddText(scene, "versionText", "v" TOLVENA_VERSION, {-5.5f, -2.95f, 0.0f},
                               18.0f, TextAlignment::Left, FrontendStyle::kDim);
    // Created empty: ChangeLang writes the score and decides whether the line shows.
    matchText_ = &FrontendStyle::AddText(scene, "matchInProgressText", "", {0.0f, -2.86f, 0.0f},
                                         22.0f, TextAlignment::Center, FrontendStyle::kDim);
    noticeText_ = &FrontendStyle::AddText(scene, "settingsNoticeText", "", {0.0f, 2.98f, 0.0f},
                                          20.0f, TextAlignment::Center, FrontendStyle::kHeading);
    // Stays hidden unless Start finds the settings flag set; ChangeLang fills in its text either
    // way.
    noticeText_->visible = false;
    // The corner pieces follow the window's corners on any shape.
    fit.Anchor(*statisticsButton, {1.0f, 1.0f}, {-1.13f, -0.42f});
    // The offsets repeat the built positions for the design view of 5.68 by 3.2 half units. Here
    // 5.68 - 2.63 = 3.05 and -3.2 + 0.4 = -2.8, the place given to AddButton above. A change to
    // one of the two belongs in the other as well.
    fit.Anchor(*esButton, {1.0f, -1.0f}, {-2.63f, 0.4f});
    fit.Anchor(*enButton, {1.0f, -1.0f}, {-0.98f, 0.4f});
    fit.Anchor(version, {-1.0f, -1.0f}, {0.18f, 0.25f});
    fit.Anchor(*noticeText_, {0.0f, 1.0f}, {0.0f, -0.22f});
    PlaceTall(fit);
}

void MainMenuController::PlaceTall(MenuCameraFit& fit) {
    // One column, the statistics button the last of the five so that Tab walks it top to
    // bottom; the notice below the corner button, the language buttons side by side.
    fit.SetTallHalfHeight(5.2f);
    using Place = MenuCameraFit::Place;
    const Vec2 size{4.4f, 0.9f};
    GameObject* column[] = {playButton, multiplayerButton, optionsButton, rulesButton,
                            statisticsButton};
    // The five buttons land at 1.35, 0.25, -0.85, -1.95 and -3.05. A step of 1.1 with a height of
    // 0.9 leaves a gap of 0.2.
    float y = 1.35f;
    for (GameObject* button : column) {
        fit.PlaceTall(*button, Place{{0.0f, 0.0f}, {0.0f, y}, size, std::nullopt, 36.0f});
        y -= 1.1f;
    }
    fit.PlaceTall(*logo_, Vec2{0.0f, 3.05f});
    fit.PlaceTall(*matchText_, Vec2{0.0f, -3.95f});
    // The type shrinks from 20 to 15 here; on a wide window MenuCameraFit puts back the size the
    // text was built with.
    fit.PlaceTall(*noticeText_,
                  Place{{0.0f, 1.0f}, {0.0f, -0.95f}, std::nullopt, std::nullopt, 15.0f});
    // The centres are 1.7 apart and the buttons 1.6 wide, which leaves 0.1 between them.
    fit.PlaceTall(*esButton, Place{{0.0f, -1.0f}, {-0.85f, 0.75f}});
    fit.PlaceTall(*enButton, Place{{0.0f, -1.0f}, {0.85f, 0.75f}});
}

void MainMenuController::Start() {
    // The handlers capture `this`, so the controller has to live as long as its buttons can be
    // clicked.
    playButton->GetButton().onClick = [this] { PlayClick(); };
    multiplayerButton->GetButton().onClick = [this] { MultiplayerClick(); };
    optionsButton->GetButton().onClick = [this] { OptionsClick(); };
    rulesButton->GetButton().onClick = [this] { RulesClick(); };
    statisticsButton->GetButton().onClick = [this] { StatisticsClick(); };
    esButton->GetButton().onClick = [this] { EsButton(); };
    enButton->GetButton().onClick = [this] { EnButton(); };
    // Awake has filled the key on a first start, so this line picks up that choice as well as one
    // saved earlier.
    lang = store_.GetString(SettingsKeys::Lang, "en");
    // Clearing the shared flag makes the notice a one-time message: a later menu given the same
    // pointer finds it false. SetSettingsNotice therefore has to be called before Start; a null
    // pointer means no notice.
    if (settingsNotice_ != nullptr && *settingsNotice_) {
        *settingsNotice_ = false;
        noticeText_->visible = true;
    }
    // Needed even without a click: the labels were built in Spanish and both language buttons
    // start out alike.
    SetLanguageButtons();
    ChangeLang();
}

// The button of the current language is switched off and the other one on: with lang "es",
// esButton is disabled and enButton can be pressed.
void MainMenuController::SetLanguageButtons() {
    const bool spanish = FrontendTexts::IsSpanish(lang);
    SetUsable(*esButton, !spanish);
    SetUsable(*enButton, spanish);
}

// lang is set first because the store call and both refresh calls read it. Saving at once keeps
// the choice even if the program ends from this menu.
void MainMenuController::EsButton() {
    lang = "es";
    store_.SetString(SettingsKeys::Lang, lang);
    store_.Save();
    SetLanguageButtons();
    ChangeLang();
}

void MainMenuController::EnButton() {
    lang = "en";
    store_.SetString(SettingsKeys::Lang, lang);
    store_.Save();
    SetLanguageButtons();
    ChangeLang();
}

// Safe to repeat, since each text is set afresh from lang and the stored totals. A new label on
// this screen needs its line here, or it keeps the text it was built with.
void MainMenuController::ChangeLang() {
    const bool spanish = FrontendTexts::IsSpanish(lang);
    playButton->Label().text = FrontendTexts::PlayLabel(spanish);
    multiplayerButton->Label().text = FrontendTexts::MultiplayerLabel(spanish);
    optionsButton->Label().text = FrontendTexts::OptionsLabel(spanish);
    rulesButton->Label().text = FrontendTexts::RulesLabel(spanish);
    statisticsButton->Label().text = StatisticsTexts::MenuLabel(spanish);
    // A match against the computer left unfinished goes on when Play is pressed.
    const int player = store_.GetInt(SettingsKeys::TotalPointsPlayer, 0);
    const int cpu = store_.GetInt(SettingsKeys::TotalPointsCpu, 0);
    // One nonzero total is enough: 0 to 12 shows the line, 0 to 0 hides it.
    matchText_->visible = player != 0 || cpu != 0;
    matchText_->Label().text = FrontendTexts::MatchInProgress(player, cpu, spanish);
    noticeText_->Label().text = FrontendTexts::SettingsSetAside(spanish);
    // The dialog is optional and labels itself, so it only needs the language code.
    if (quitDialog_ != nullptr) {
        quitDialog_->SetLanguage(lang);
    }
}

void MainMenuController::PlayClick() {
    GetScene()->LoadScene("GameScene");
}

void MainMenuController::MultiplayerClick() {
    GetScene()->LoadScene("MultiplayerScene");
}

void MainMenuController::OptionsClick() {
    GetScene()->LoadScene("OptionsScene");
}

void MainMenuController::RulesClick() {
    GetScene()->LoadScene("RulesScene");
}

void MainMenuController::StatisticsClick() {
    GetScene()->LoadScene("StatisticsScene");
}

void MainMenuController::SetInitConf(Vec2i screen) {
    store_.SetInt(SettingsKeys::InitConf, 1);
    // A shape that needs no letterbox leaves AspectRatio as it is stored; no 0 is written.
    if (ScreenShape::NeedsLetterbox(screen.x, screen.y)) {
        store_.SetInt(SettingsKeys::AspectRatio, 1);
    }
    // Saved in both cases, so the check runs once and not again at every start.
    store_.Save();
}
