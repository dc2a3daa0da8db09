/*
 * Compares width over height with two limits; 1920x1080 meets the lower one exactly and gives
 * false.
 */
#include "frontend/ScreenShape.h"

bool ScreenShape::NeedsLetterbox(int width, int height) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    const float ratio = static_cast<float>(width) / static_cast<float>(height);
    return ratio < 1.7777778f || static_cast<double>(ratio) > 2.1222222222222222;
}
