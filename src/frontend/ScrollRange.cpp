/*
 * Keeps an offset between zero and the content's overhang beyond the view; each change goes
 * through ScrollTo, which ignores NaN.
 */
#include "frontend/ScrollRange.h"

#include <algorithm>
#include <cmath>

void ScrollRange::SetSizes(float contentHeight, float viewHeight) {
    content_ = std::max(0.0f, contentHeight);
    view_ = std::max(0.0f, viewHeight);
    // Clamps the old offset again, since new sizes may have shortened the range.
    ScrollTo(offset_);
}

float ScrollRange::MaxOffset() const {
    return std::max(0.0f, content_ - view_);
}

void ScrollRange::ScrollBy(float delta) {
    ScrollTo(offset_ + delta);
}

void ScrollRange::ScrollTo(float offset) {
    if (std::isnan(offset)) {
        return;
    }
    offset_ = std::clamp(offset, 0.0f, MaxOffset());
}

float ScrollRange::Progress() const {
    const float max = MaxOffset();
    return max > 0.0f ? offset_ / max : 0.0f;
}
