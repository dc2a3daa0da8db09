#pragma once

#include <vector>

class Toggle;

// Keeps at most one of its toggles on.
class ToggleGroup {
  public:
    ToggleGroup() = default;
    ToggleGroup(const ToggleGroup&) = delete;
    ToggleGroup& operator=(const ToggleGroup&) = delete;
    ~ToggleGroup();

    bool allowSwitchOff = false;

    const std::vector<Toggle*>& Toggles() const { return toggles_; }
    // The first toggle that is on, or nullptr.
    Toggle* ActiveToggle() const;
    bool AnyTogglesOn() const { return ActiveToggle() != nullptr; }

  private:
    friend class Toggle;
    void Add(Toggle* t);
    void Remove(Toggle* t);
    void TurnOthersOff(Toggle* keep);
    std::vector<Toggle*> toggles_;
};
