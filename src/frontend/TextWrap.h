#pragma once

#include <string>
#include <string_view>
#include <vector>

// Breaks UTF-8 text into lines at spaces so that no line is wider than a width, measured with
// the same estimate as the engine's (0.55 of the font size per character). A word longer than
// the width gets a line of its own.
class TextWrap {
  public:
    static constexpr float kCharWidth = 0.55f;

    // `width` and `fontSize` in the same unit (design pixels).
    static std::vector<std::string> Wrap(std::string_view text, float width, float fontSize);
    static int MaxCharacters(float width, float fontSize);
};
