#pragma once

#include "platform/InputState.h"

class GameObject;
class SceneWorld;

// Delivers the frame's pointer and keyboard input to the scene's widgets: hover and press
// states, button clicks and toggle flips on release over the pressed widget, slider drags, text
// typed into the focused field, Tab focus cycling in creation order (also Down / Up, forwards
// and backwards, in scenes that ask for it), Enter/Space on the focused button or toggle,
// Left/Right on the focused slider. The raw input stays readable by game code as it was.
class WidgetInput {
  public:
    void Process(SceneWorld& scene, const InputState& input);
    // Forgets pressed and focused widgets (at a scene change).
    void Reset();

  private:
    GameObject* TopWidgetAt(SceneWorld& scene, Vec2 world);
    void Activate(GameObject& o);
    // Moves the focus to the next usable widget (step 1) or the previous one (step -1).
    void FocusNext(SceneWorld& scene, int step = 1);
    void HandleKeys(const InputState& input);

    GameObject* pressed_ = nullptr;
    GameObject* focused_ = nullptr;
};
