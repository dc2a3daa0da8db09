/*
 * Passes every new value through Constrain before storing it.
 */
#include "platform/Slider.h"

#include <algorithm>
#include <cmath>

float Slider::Constrain(float v) const {
    float lo = std::min(minValue, maxValue);
    float hi = std::max(minValue, maxValue);
    // std::clamp would let a NaN through, and a NaN never equals the stored value.
    if (std::isnan(v)) {
        v = lo;
    }
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) {
        v = std::round(v);
    }
    return v;
}

void Slider::SetValue(float v) {
    float next = Constrain(v);
    if (next == value_) {
        return;
    }
    // Stored before the callback, so a callback that sets the same value again stops at the
    // comparison above.
    value_ = next;
    if (onValueChanged) {
        onValueChanged(value_);
    }
}

float Slider::NormalizedValue() const {
    float range = maxValue - minValue;
    if (range == 0.0f) {
        return 0.0f;
    }
    // A reversed range works too: from 10 down to 0, value 7 gives -3 / -10 = 0.3.
    return std::clamp((value_ - minValue) / range, 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) {
    SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f));
}
