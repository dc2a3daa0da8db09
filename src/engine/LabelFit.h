#pragma once

#include <functional>
#include <string_view>

class GameObject;

// The font size, in design pixels, that an object's label is drawn at: its own size times the
// scene's text scale, but a caption on a button or a toggle grown past the room the widget
// gives it is brought back down (never below its own size).
class LabelFit {
  public:
    // Width in design pixels of a text drawn at a font size in design pixels.
    using Measure = std::function<float(std::string_view text, float size)>;

    static float DrawSize(const GameObject& o, float textScale, const Measure& width);
    // The room in design pixels a widget leaves its caption or a label's own limit gives it,
    // or 0 for none.
    static float Room(const GameObject& o);
};
