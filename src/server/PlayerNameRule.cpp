#include "server/PlayerNameRule.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<char32_t, 12> kAccented = {U'á', U'é', U'í', U'ó', U'ú', U'Á',
                                                U'É', U'Í', U'Ó', U'Ú', U'ñ', U'Ñ'};

bool Allowed(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || c == U' ' || c == U'ü' ||
        c == U'Ü') {
        return true;
    }
    return std::find(kAccented.begin(), kAccented.end(), c) != kAccented.end();
}

}  // namespace

bool PlayerNameRule::IsValid(std::string_view utf8) {
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        char32_t c = 0;
        if (lead < 0x80) {
            c = lead;
            i += 1;
        } else if ((lead & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            // Every allowed letter outside ASCII is a two-byte sequence.
            const auto next = static_cast<unsigned char>(utf8[i + 1]);
            if ((next & 0xC0) != 0x80 || lead < 0xC2) {
                return false;
            }
            c = static_cast<char32_t>(((lead & 0x1F) << 6) | (next & 0x3F));
            i += 2;
        } else {
            return false;
        }
        if (!Allowed(c) || ++count > MaxLength) {
            return false;
        }
    }
    return count > 0;
}
