#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cards/Card.h"

// Identity of one card as the deck builds it.
struct CardIdentity {
    std::string cardID;
    int value = 0;
    std::string suit;
    int points = 0;
    std::string imagePath;
};

// The identities of a whole deck in build order: oros with Value 1 upwards, then copas, espadas
// and bastos, then (joker scheme 2) the jokers 1J and 2J. The deck, the server and the tools all
// build their cards from this list, so they agree on every card.
class DeckCatalog {
  public:
    static bool IsValidDeckSize(int deckSize) { return deckSize == 40 || deckSize == 48; }
    static bool IsValidJokerScheme(int typeJoker) { return typeJoker >= 0 && typeJoker <= 2; }

    // Number of cards including the extra jokers of scheme 2.
    static int CardCount(int deckSize, int typeJoker);

    // The identities in build order. Invalid arguments give an empty list.
    static std::vector<CardIdentity> Build(int deckSize, int typeJoker);

    // Number printed on the face of the card with `value` (40 cards: 8, 9, 10 are printed
    // 10, 11, 12).
    static int PrintedNumber(int value, int deckSize);

    // "Images/Cards/" + printed number + suit letter.
    static std::string ImagePath(int value, char suitLetter, int deckSize);

    // Plain card objects for the identities of Build, in build order (for tools and tests that
    // need cards without a table).
    static std::vector<std::unique_ptr<Card>> MakeCards(int deckSize, int typeJoker);

    // Image of the two extra jokers.
    static constexpr const char* EXTRA_JOKER_IMAGE = "Images/Cards/C";
    // Suit letters in build order.
    static constexpr const char SUIT_LETTERS[4] = {'O', 'C', 'E', 'B'};
};
