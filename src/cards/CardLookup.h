#pragma once

#include <span>
#include <string_view>

class Card;

// Finding a card object by its identity. Identities are compared as exact text.
class CardLookup {
  public:
    // The first card of `cards` whose CardID is `id`, or null when none is.
    static Card* ById(std::span<Card* const> cards, std::string_view id);
};
