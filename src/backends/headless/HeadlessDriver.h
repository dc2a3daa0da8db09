#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "backends/headless/HeadlessBackend.h"
#include "engine/Engine.h"

// Runs scenes without a window for tests and tools: load a scene, step frames with a chosen dt,
// inject pointer and key input at world positions, operate widgets by object name, and read
// objects back.
//
//     HeadlessDriver d;
//     d.Registry().Register("MainScene", BuildMainScene);
//     d.LoadScene("MainScene");
//     d.Step();                                   // the scene is created, started and stepped
//     d.Click("playButton");                      // as the player's click
//     d.Tap(d.Find("card")->position.xy());       // press, then release, one frame each
class HeadlessDriver {
  public:
    explicit HeadlessDriver(Vec2i screen = {1136, 640});

    SceneRegistry& Registry() { return engine_.Registry(); }
    Engine& GetEngine() { return engine_; }
    HeadlessBackend& Backend() { return backend_; }

    // Requests a scene; the next Step creates it (and steps it once).
    void LoadScene(std::string_view name) { engine_.LoadScene(name); }
    // Runs `frames` frames of dt seconds each; the virtual clock advances with them.
    void Step(float dt = 1.0f / 60.0f, int frames = 1);
    // Steps until the predicate holds or maxFrames ran; true if it held.
    template <class Pred>
    bool StepUntil(Pred pred, float dt = 1.0f / 60.0f, int maxFrames = 100000);

    // The current scene (nullptr before the first scene is created).
    Scene* CurrentScene() { return engine_.CurrentScene(); }
    std::string_view CurrentSceneName();
    GameObject* Find(std::string_view name);
    // Every live object with this name, in creation order.
    std::vector<GameObject*> FindAll(std::string_view name);

    // Pointer input at a world position, delivered at the next Step. The mouse is used unless
    // a touch is asked for.
    void PointerDown(Vec2 world);
    void PointerUp(Vec2 world);
    void PointerMove(Vec2 world);
    void TouchAt(Vec2 world, TouchPhase phase, int fingerId = 0);
    // Press in one frame and release in the next (two Steps of dt).
    void Tap(Vec2 world, float dt = 1.0f / 60.0f);
    // Key pressed in the next frame and released in the frame after it.
    void PressKey(Key key);
    void TypeText(std::string text);
    // Wheel notches turned in the next frame, positive away from the user.
    void ScrollWheel(float notches);
    void Resize(Vec2i screen) { backend_.SetScreenSize(screen); }

    // Widget operations by object name, as the player would do them; each returns false when the
    // object is missing, hidden, not interactable or lacks the widget. They act at once, as
    // between two frame steps.
    bool Click(std::string_view buttonName);
    bool SetSlider(std::string_view name, float value);
    bool SetToggle(std::string_view name, bool on);
    bool SetText(std::string_view name, std::string_view text);

    // Readers that return neutral values for a missing object.
    std::string TextOf(std::string_view name);
    bool IsVisible(std::string_view name);
    // One line per live object in creation order: name, position, visibility, sorting layer and
    // order, sprite and text, for logs and regression comparisons.
    std::string DumpObjects();

  private:
    Vec2 ToScreen(Vec2 world);

    HeadlessBackend backend_;
    Engine engine_;
};

template <class Pred>
bool HeadlessDriver::StepUntil(Pred pred, float dt, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) {
            return true;
        }
        Step(dt);
    }
    return pred();
}
