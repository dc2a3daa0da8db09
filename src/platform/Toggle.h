#pragma once

#include <functional>

class ToggleGroup;

// An on/off widget. In a group, turning one toggle on turns the group's others off, and a toggle
// cannot be switched off by the player unless the group allows it.
class Toggle {
  public:
    Toggle() = default;
    Toggle(const Toggle&) = delete;
    Toggle& operator=(const Toggle&) = delete;
    ~Toggle();

    std::function<void(bool)> onValueChanged;
    bool interactable = true;
    bool hovered = false;
    bool pressed = false;
    bool focused = false;

    bool IsOn() const { return isOn_; }
    // Sets the state; calls onValueChanged when it changes. Turning on switches the group's others
    // off.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    // What a click does: flips the state, except that an on toggle of a group that does not
    // allow switching off stays on.
    void Click();

    ToggleGroup* Group() const { return group_; }
    void SetGroup(ToggleGroup* group);

  private:
    friend class ToggleGroup;
    bool isOn_ = false;
    ToggleGroup* group_ = nullptr;
};
