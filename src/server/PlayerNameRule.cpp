#include "server/PlayerNameRule.h"

#include <algorithm>

#include "protocol/OnlineNameRule.h"

static_assert(PlayerNameRule::MaxLength == static_cast<std::size_t>(OnlineNameRule::MaxLength));

bool PlayerNameRule::IsValid(std::string_view utf8) {
    if (utf8.empty() || OnlineNameRule::HasForbiddenCharacter(utf8)) {
        return false;
    }
    // The text is valid UTF-8 here: count the bytes that start a character.
    const auto characters = std::count_if(utf8.begin(), utf8.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    });
    return static_cast<std::size_t>(characters) <= MaxLength;
}
