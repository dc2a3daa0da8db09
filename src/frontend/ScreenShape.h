#pragma once

// Decides at the first start whether the table is letterboxed on this screen's shape.
class ScreenShape {
  public:
    // True when width / height (single precision) is narrower than 16:9, or, widened to
    // double precision, wider than 191:90. A screen without height is never letterboxed.
    static bool NeedsLetterbox(int width, int height);
};
