#pragma once

#include <string>
#include <string_view>
#include <vector>

// Breaks UTF-8 text into lines at spaces so that no line is wider than a width, with each
// character taken as 0.47 of the font size wide (the game's DejaVu Sans averages 0.44 on running
// text). A word longer than the width gets a line of its own.
class TextWrap {
  public:
    static constexpr float kCharWidth = 0.47f;

    // `width` and `fontSize` in the same unit (design pixels).
    static std::vector<std::string> Wrap(std::string_view text, float width, float fontSize);
    static int MaxCharacters(float width, float fontSize);
};
