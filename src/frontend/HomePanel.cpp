#include "frontend/HomePanel.h"

#include "frontend/FrontendStyle.h"
#include "frontend/FrontendTexts.h"
#include "frontend/SettingsKeys.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"

HomePanel& HomePanel::AddTo(Scene& scene, PreferenceStore& store, Vec3 buttonPosition, Exit exit) {
    GameObject& root = scene.CreateObject("HomePanel");
    return root.AddBehaviour<HomePanel>(store, buttonPosition, exit);
}

HomePanel::HomePanel(PreferenceStore& store, Vec3 buttonPosition, Exit exit)
    : store_(store), buttonPosition_(buttonPosition), exit_(exit) {}

void HomePanel::Awake() {
    Scene& scene = *GetScene();
    // Spanish captions are the scene's own; Start relabels them for English.
    const bool quit = exit_ == Exit::QuitGame;
    backButton =
        &FrontendStyle::AddButton(scene, "backButton", FrontendTexts::LeaveLabel(quit, true),
                                  buttonPosition_, {1.3f, 0.56f}, 26.0f);
    backButton->sortingOrder = kSortingOrder;

    // The veil is a button so that clicks beside the buttons reach no widget under it; keys
    // reach none either, since it covers them. Without a handler it takes no focus itself.
    veil_ = &FrontendStyle::AddImage(scene, "homeVeil", "Images/Felt", {0.0f, 0.0f, 0.0f},
                                     {11.36f, 6.4f}, kSortingOrder + 1);
    veil_->color = {0.0f, 0.0f, 0.0f, 0.55f};
    veil_->GetButton();

    panelImage = &FrontendStyle::AddImage(scene, "panelImage", "Images/Panel", {0.0f, 0.0f, 0.0f},
                                          {4.8f, 3.2f}, kSortingOrder + 2);
    textPanel = &FrontendStyle::AddText(scene, "textPanel", FrontendTexts::QuitQuestion(quit, true),
                                        {0.0f, 0.55f, 0.0f}, 48.0f);
    textPanel->sortingOrder = kSortingOrder + 3;
    // No comes first in the Tab order, so a stray Enter or Space after Tab stays.
    noButton =
        &FrontendStyle::AddButton(scene, "noButton", "No", {1.1f, -0.65f, 0.0f}, {1.7f, 0.7f});
    noButton->sortingOrder = kSortingOrder + 3;
    yesButton =
        &FrontendStyle::AddButton(scene, "yesButton", "Sí", {-1.1f, -0.65f, 0.0f}, {1.7f, 0.7f});
    yesButton->sortingOrder = kSortingOrder + 3;
}

void HomePanel::Start() {
    SetLanguage(store_.GetString(SettingsKeys::Lang, "en"));
    backButton->GetButton().onClick = [this] { ShowDialog(); };
    yesButton->GetButton().onClick = [this] { ExitMainMenu(); };
    noButton->GetButton().onClick = [this] { Cancel(); };
    Cancel();
}

void HomePanel::SetLanguage(std::string_view language) {
    lang = std::string(language);
    const bool spanish = FrontendTexts::IsSpanish(lang);
    const bool quit = exit_ == Exit::QuitGame;
    yesButton->Label().text = FrontendTexts::YesLabel(spanish);
    noButton->Label().text = FrontendTexts::NoLabel(spanish);
    textPanel->Label().text = FrontendTexts::QuitQuestion(quit, spanish);
    backButton->Label().text = FrontendTexts::LeaveLabel(quit, spanish);
}

void HomePanel::Update(float dt) {
    (void)dt;
    if (IsShown()) {
        FitVeil();
    }
    const bool escape = GetScene()->Input().GetKeyDown(Key::Escape);
    // The menu button's click runs before the frame's updates; the same frame's Escape must
    // not close the dialog it just opened.
    if (escape && !openedThisFrame_ && !(escapeTaken_ && escapeTaken_())) {
        if (IsShown()) {
            Cancel();
        } else {
            ShowDialog();
        }
    }
    openedThisFrame_ = false;
}

void HomePanel::ShowDialog() {
    SetShown(true);
    openedThisFrame_ = true;
}

void HomePanel::ExitMainMenu() {
    if (exit_ == Exit::QuitGame) {
        GetScene()->Quit();
    } else {
        GetScene()->LoadScene("MainScene");
    }
}

void HomePanel::Cancel() {
    SetShown(false);
}

void HomePanel::FitVeil() {
    FrontendStyle::CoverCameraView(*GetScene(), *veil_);
}

bool HomePanel::IsShown() const {
    return panelImage != nullptr && panelImage->visible;
}

void HomePanel::SetShown(bool shown) {
    panelImage->visible = shown;
    yesButton->visible = shown;
    noButton->visible = shown;
    textPanel->visible = shown;
    veil_->visible = shown;
    if (shown) {
        FitVeil();
    }
    // The menu button hides behind the veil; it must not take Tab focus meanwhile.
    backButton->GetButton().interactable = !shown;
}
