#pragma once

#include <functional>

// A horizontal slider over the object's hit rectangle. SetValue clamps to [minValue, maxValue],
// rounds when wholeNumbers is set, and calls onValueChanged when the stored value changes.
class Slider {
  public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    std::function<void(float)> onValueChanged;

    bool interactable = true;
    bool hovered = false;
    bool pressed = false;
    bool focused = false;

    float Value() const { return value_; }
    void SetValue(float v);
    // Stores the value (clamped and rounded) without calling onValueChanged.
    void SetValueWithoutNotify(float v) { value_ = Constrain(v); }
    // Position of the value within the range, 0..1 (0 for an empty range).
    float NormalizedValue() const;
    void SetNormalizedValue(float t);

  private:
    float Constrain(float v) const;
    float value_ = 0.0f;
};
