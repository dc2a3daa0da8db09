#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/Behaviour.h"
#include "platform/Vec.h"

class GameObject;
class PreferenceStore;
class Scene;

// The quit dialog of every scene other than the main menu: a menu button opens a panel that
// asks whether to leave; Yes loads "MainScene", No closes the panel. The main menu carries the
// same dialog to leave the game itself (Yes ends the program). Escape opens the panel and,
// while it shows, closes it again. While it shows, a veil over the scene takes every click
// that misses the panel.
//
//     HomePanel& home = HomePanel::AddTo(scene, store);   // in a scene's builder
//     if (home.IsShown()) { ... }                         // table input waits meanwhile
class HomePanel : public Behaviour {
  public:
    static constexpr Vec3 kDefaultButtonPosition{-4.95f, 2.78f, 0.0f};
    static constexpr int kSortingOrder = 1000;

    enum class Exit { ToMainMenu, QuitGame };

    // Creates the dialog's objects in `scene` with the behaviour that runs them. The store
    // must outlive the scene.
    static HomePanel& AddTo(Scene& scene, PreferenceStore& store,
                            Vec3 buttonPosition = kDefaultButtonPosition,
                            Exit exit = Exit::ToMainMenu);

    HomePanel(PreferenceStore& store, Vec3 buttonPosition, Exit exit = Exit::ToMainMenu);

    void Awake() override;
    void Start() override;
    void Update(float dt) override;

    void ShowDialog();
    void ExitMainMenu();
    void Cancel();
    bool IsShown() const;
    // Escape goes to the scene first: `taken` is asked on each press and returns whether the
    // scene used it (a panel of its own closes with it).
    void YieldEscapeWhile(std::function<bool()> taken) { escapeTaken_ = std::move(taken); }
    // Relabels the dialog ("es" Spanish, anything else English); Start does it from the store.
    void SetLanguage(std::string_view language);

    GameObject* yesButton = nullptr;
    GameObject* noButton = nullptr;
    GameObject* backButton = nullptr;
    GameObject* panelImage = nullptr;
    GameObject* textPanel = nullptr;
    std::string lang;

  private:
    void SetShown(bool shown);
    void FitVeil();

    PreferenceStore& store_;
    Vec3 buttonPosition_;
    Exit exit_;
    GameObject* veil_ = nullptr;
    bool openedThisFrame_ = false;
    std::function<bool()> escapeTaken_;
};
