#pragma once

#include <string>

#include "platform/Vec.h"

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

// Text drawn at its object's position (the object's scale applies). `size` is the font height in
// design pixels; the alignment anchors each line's left end, middle or right end at the
// position. "\n" breaks lines.
struct TextLabel {
    std::string text;
    float size = 32.0f;
    Color color = Color::White();
    TextAlignment alignment = TextAlignment::Center;
    // Width in world units the text may take, 0 for no limit: a text the scene's text scale
    // grows past it is drawn smaller again, never below `size`.
    float maxWidth = 0.0f;
};
