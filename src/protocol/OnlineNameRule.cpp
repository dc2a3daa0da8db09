/*
 * Decodes a name from its bytes and stops at the first character outside the allowed set. Only
 * one-byte and two-byte sequences get as far as the letter check.
 */
#include "protocol/OnlineNameRule.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<char32_t, 12> kLetters = {U'á', U'é', U'í', U'ó', U'ú', U'Á',
                                               U'É', U'Í', U'Ó', U'Ú', U'ñ', U'Ñ'};

bool Allowed(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || c == U' ' || c == U'ü' ||
        c == U'Ü') {
        return true;
    }
    return std::find(kLetters.begin(), kLetters.end(), c) != kLetters.end();
}

}  // namespace

bool OnlineNameRule::HasForbiddenCharacter(std::string_view utf8) {
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            if (!Allowed(lead)) {
                return true;
            }
            ++i;
            continue;
        }
        // Every allowed letter beyond ASCII is a two-byte sequence; anything longer is not
        // allowed, and neither is a broken sequence.
        if ((lead & 0xE0) != 0xC0 || lead < 0xC2 || i + 1 >= utf8.size()) {
            // Leads 0xC0 and 0xC1 could only spell ASCII in two bytes: 0xC1 0x81 would otherwise
            // decode to "A" and pass.
            return true;
        }
        const auto next = static_cast<unsigned char>(utf8[i + 1]);
        if ((next & 0xC0) != 0x80) {
            return true;
        }
        // Five bits of the lead and six of the next byte: 0xC3 0xB1 gives (3 << 6) | 0x31 = 0xF1,
        // the ñ.
        if (!Allowed(static_cast<char32_t>(((lead & 0x1F) << 6) | (next & 0x3F)))) {
            return true;
        }
        i += 2;
    }
    return false;
}
