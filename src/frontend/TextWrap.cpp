/*
 * Wraps greedily: MaxCharacters turns the width into a character budget, and Wrap adds words to a
 * line until the next one would pass it. Blank text gives no lines.
 */
#include "frontend/TextWrap.h"

#include <algorithm>

#include "platform/InputField.h"

int TextWrap::MaxCharacters(float width, float fontSize) {
    // Keeps the division below from a zero or negative divisor.
    if (fontSize <= 0.0f) {
        return 1;
    }
    // The cast drops a partly fitting character: width 100 at size 20 gives 100 / 9.4, so 10. At
    // least 1 is returned.
    return std::max(1, static_cast<int>(width / (kCharWidth * fontSize)));
}

std::vector<std::string> TextWrap::Wrap(std::string_view text, float width, float fontSize) {
    const int limit = MaxCharacters(width, fontSize);
    std::vector<std::string> lines;
    std::string line;
    int lineChars = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(' ', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view word = text.substr(pos, end - pos);
        pos = end + 1;
        // Leading, trailing and repeated spaces yield empty words, which are dropped.
        if (word.empty()) {
            continue;
        }
        const int wordChars = InputField::CodePointCount(word);
        // The 1 is the joining space. The first test stops an overlong word from pushing an empty
        // line before it.
        if (lineChars > 0 && lineChars + 1 + wordChars > limit) {
            lines.push_back(std::move(line));
            line.clear();
            lineChars = 0;
        }
        if (lineChars > 0) {
            line += ' ';
            ++lineChars;
        }
        line += word;
        lineChars += wordChars;
    }
    if (lineChars > 0) {
        lines.push_back(std::move(line));
    }
    return lines;
}
