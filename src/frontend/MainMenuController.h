#pragma once

#include <string>

#include "platform/Behaviour.h"
#include "platform/Vec.h"

class GameObject;
class HomePanel;
class MenuCameraFit;
class PreferenceStore;

// The main menu ("MainScene"), the first scene: starts a match against the computer or
// online, opens the options and the rules, and switches the language. At the very first start
// it picks the language from the system's and decides the letterboxing from the window shape.
class MainMenuController : public Behaviour {
  public:
    explicit MainMenuController(PreferenceStore& store) : store_(store) {}

    void Awake() override;
    void Start() override;

    void EsButton();
    void EnButton();
    // Labels the four menu buttons in the current language.
    void ChangeLang();
    void PlayClick();
    void MultiplayerClick();
    void OptionsClick();
    void RulesClick();
    void StatisticsClick();
    // Marks the first configuration done and turns letterboxing on for a screen of this size
    // when its shape is outside 16:9 to 191:90.
    void SetInitConf(Vec2i screen);
    // The dialog that leaves the game; relabelled with the menu. Optional.
    void SetQuitDialog(HomePanel* dialog) { quitDialog_ = dialog; }
    // A flag that is true when damaged settings were set aside: the menu says so and clears it.
    void SetSettingsNotice(bool* pending) { settingsNotice_ = pending; }

    GameObject* playButton = nullptr;
    GameObject* multiplayerButton = nullptr;
    GameObject* optionsButton = nullptr;
    GameObject* rulesButton = nullptr;
    GameObject* statisticsButton = nullptr;
    GameObject* cam = nullptr;
    GameObject* esButton = nullptr;
    GameObject* enButton = nullptr;
    std::string lang;

  private:
    void BuildObjects();
    void PlaceTall(MenuCameraFit& fit);
    void SetLanguageButtons();

    PreferenceStore& store_;
    HomePanel* quitDialog_ = nullptr;
    GameObject* logo_ = nullptr;
    GameObject* matchText_ = nullptr;
    GameObject* noticeText_ = nullptr;
    bool* settingsNotice_ = nullptr;
};
