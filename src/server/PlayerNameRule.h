#pragma once

#include <cstddef>
#include <string_view>

// The rule for player names, the same as the client's: not empty, only ASCII letters, the
// space and the letters á é í ó ú Á É Í Ó Ú ñ Ñ ü Ü, and (on the server) at most MaxLength
// characters. The text must be valid UTF-8.
class PlayerNameRule {
  public:
    static constexpr std::size_t MaxLength = 24;

    static bool IsValid(std::string_view utf8);
};
