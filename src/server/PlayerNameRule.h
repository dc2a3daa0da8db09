#pragma once

#include <cstddef>
#include <string_view>

// Names the server accepts: the client's character rule (OnlineNameRule), not empty, and at
// most MaxLength characters.
class PlayerNameRule {
  public:
    static constexpr std::size_t MaxLength = 24;

    static bool IsValid(std::string_view utf8);
};
