#pragma once

#include <string_view>

// The online name check of the lobby: a name may hold only the ASCII letters, the space and
// the letters á é í ó ú Á É Í Ó Ú ñ Ñ ü Ü (the search for "[^A-Za-z áéíóúÁÉÍÓÚñÑüÜ]" finds
// nothing). Text that is not valid UTF-8 counts as holding a forbidden character.
class OnlineNameRule {
  public:
    // The field may take at most this many characters (the server's limit).
    static constexpr int MaxLength = 24;

    // Whether the text holds a character outside the allowed set.
    static bool HasForbiddenCharacter(std::string_view utf8);
};
