#pragma once

#include <functional>

// A clickable widget. Its caption is the object's label (GameObject::label) and its hit area
// the object's hit rectangle. A click reaches `onClick` only while the object is visible and the
// button is enabled and interactable. hovered/pressed/focused are kept by the engine for drawing.
struct Button {
    std::function<void()> onClick;
    bool enabled = true;
    bool interactable = true;

    bool hovered = false;
    bool pressed = false;
    bool focused = false;

    bool CanClick() const { return enabled && interactable; }
    // Runs the handler when the button can be clicked; true if it ran.
    bool Click() {
        if (!CanClick() || !onClick) {
            return false;
        }
        onClick();
        return true;
    }
};
