#pragma once

#include "platform/InputState.h"

class GameObject;
class SceneWorld;

// Delivers the frame's pointer and keyboard input to the scene's widgets: hover and press
// states, button clicks and toggle flips on release over the pressed widget, slider drags, text
// typed into the focused field, Tab / Shift+Tab focus cycling in creation order, Enter/Space on
// the focused button or toggle, Left/Right on the focused slider. In scenes that ask for it, Up
// and Down move the focus to the nearest widget above or below in the same column, and Left and
// Right between the toggles of a group. Keys reach only widgets a click could reach: one drawn
// under another widget (a dialog's veil, say) keeps its focus unused until it is uncovered. The
// raw input stays readable by game code as it was.
class WidgetInput {
  public:
    void Process(SceneWorld& scene, const InputState& input);
    // Forgets pressed and focused widgets (at a scene change).
    void Reset();
    // No widget has the keyboard focus until Tab or a click gives it again.
    void ReleaseFocus();

  private:
    GameObject* TopWidgetAt(SceneWorld& scene, Vec2 world);
    void Activate(GameObject& o);
    // Moves the focus to the next usable widget (step 1) or the previous one (step -1).
    void FocusNext(SceneWorld& scene, int step);
    // Moves the focus to the nearest widget below (step 1) or above (step -1) in its column.
    void FocusVertical(SceneWorld& scene, int step);
    // Moves the focus to the nearest toggle of its group to the right (1) or the left (-1).
    void FocusInGroup(SceneWorld& scene, int step);
    void HandleKeys(const InputState& input);

    GameObject* pressed_ = nullptr;
    GameObject* focused_ = nullptr;
    // Whether the focused widget takes keys this frame (it is not covered).
    bool focusActive_ = false;
};
