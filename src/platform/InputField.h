#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/Vec.h"

// A one-line text field (UTF-8). The player focuses it with a click; typed text is appended,
// Backspace removes the last character. onValueChanged runs after every change of the text.
class InputField {
  public:
    std::function<void(const std::string&)> onValueChanged;
    Color textColor = Color::Black();
    float textSize = 32.0f;
    // Most characters (code points) the field takes; 0 = no limit.
    int characterLimit = 0;
    bool interactable = true;

    bool hovered = false;
    bool pressed = false;
    bool focused = false;

    const std::string& Text() const { return text_; }
    // Replaces the text (cut to characterLimit) and notifies when it changed.
    void SetText(std::string_view text);
    void SetTextWithoutNotify(std::string_view text);
    // Appends typed text as far as the limit allows; invalid UTF-8 bytes are dropped.
    void Type(std::string_view typed);
    // Removes the last character.
    void Backspace();

    // Number of code points in a UTF-8 text.
    static int CodePointCount(std::string_view text);

  private:
    std::string Limit(std::string_view text) const;
    void Changed();
    std::string text_;
};
