/*
 * Keeps the field's text as checked UTF-8 within the character limit. Setting and typing text both
 * pass through one filter that drops bad bytes and cuts between whole characters, and the callback
 * runs only when the stored result differs. Deleting steps back over continuation bytes, so a
 * character goes as a whole.
 */
#include "platform/InputField.h"

namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0 when it is not valid.
std::size_t SequenceLength(std::string_view s, std::size_t i) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    if (b < 0x80) {
        return 1;
    } else if ((b & 0xE0) == 0xC0 && b >= 0xC2) {
        len = 2;
    } else if ((b & 0xF0) == 0xE0) {
        len = 3;
    } else if ((b & 0xF8) == 0xF0 && b <= 0xF4) {
        len = 4;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid, which also keeps the loop below
    // within bounds.
    if (i + len > s.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < len; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return len;
}

}  // namespace

int InputField::CodePointCount(std::string_view text) {
    int n = 0;
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++n;
        }
    }
    return n;
}

std::string InputField::Limit(std::string_view text) const {
    std::string out;
    int count = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t len = SequenceLength(text, i);
        // Skipping a single byte lets the scan resume at the next good sequence and uses up none
        // of the limit: with limit 3, the bytes a, b, FF, c, d give "abc".
        if (len == 0) {
            ++i;
            continue;
        }
        if (characterLimit > 0 && count >= characterLimit) {
            break;
        }
        out.append(text.substr(i, len));
        ++count;
        i += len;
    }
    return out;
}

void InputField::Changed() {
    if (onValueChanged) {
        onValueChanged(text_);
    }
}

void InputField::SetText(std::string_view text) {
    std::string next = Limit(text);
    // Comparing after the cut means that typing into a full field notifies nobody.
    if (next == text_) {
        return;
    }
    text_ = std::move(next);
    Changed();
}

void InputField::SetTextWithoutNotify(std::string_view text) {
    text_ = Limit(text);
}

void InputField::Type(std::string_view typed) {
    std::string combined = text_;
    combined.append(typed);
    SetText(combined);
}

void InputField::Backspace() {
    if (text_.empty()) {
        return;
    }
    std::size_t end = text_.size() - 1;
    // For the bytes 61 C3 B1, end moves from 2 to 1 and the erase leaves "a".
    while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) {
        --end;
    }
    text_.erase(end);
    Changed();
}
