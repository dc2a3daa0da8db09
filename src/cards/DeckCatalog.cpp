/*
 * Generates the identity of each card in a deck from its size and joker scheme, without touching a
 * scene. Build walks the suit letters and values, taking the points from Card and the picture from
 * ImagePath, and then appends the extra jokers. MakeCards turns that same list into card objects,
 * so both keep one order.
 */
#include "cards/DeckCatalog.h"

int DeckCatalog::CardCount(int deckSize, int typeJoker) {
    if (!IsValidDeckSize(deckSize) || !IsValidJokerScheme(typeJoker)) {
        return 0;
    }
    // Only scheme 2 adds cards: size 40 gives 42. Scheme 1 turns an existing card into the joker,
    // so the count stays 40.
    return deckSize + (typeJoker == 2 ? 2 : 0);
}

int DeckCatalog::PrintedNumber(int value, int deckSize) {
    // The 40-card deck has ten values per suit but no printed 8 or 9, so value 8 shows 10 and
    // value 10 shows 12.
    if (deckSize == 40 && value >= 8) {
        return value + 2;
    }
    return value;
}

std::string DeckCatalog::ImagePath(int value, char suitLetter, int deckSize) {
    std::string path = "Images/Cards/";
    path += std::to_string(PrintedNumber(value, deckSize));
    path += suitLetter;
    return path;
}

std::vector<CardIdentity> DeckCatalog::Build(int deckSize, int typeJoker) {
    std::vector<CardIdentity> cards;
    if (!IsValidDeckSize(deckSize) || !IsValidJokerScheme(typeJoker)) {
        return cards;
    }
    cards.reserve(static_cast<size_t>(CardCount(deckSize, typeJoker)));
    const int ranks = deckSize / 4;
    for (char letter : SUIT_LETTERS) {
        for (int value = 1; value <= ranks; ++value) {
            CardIdentity card;
            // The identifier uses the value, not the printed number: in a 40-card deck 8O has the
            // picture 10O.
            card.cardID = std::to_string(value) + letter;
            card.value = value;
            // With scheme 1 the ace of oros is the joker; it keeps its id and its face.
            const bool aceJoker = typeJoker == 1 && letter == 'O' && value == 1;
            card.suit = aceJoker ? std::string(Card::JOKER_SUIT) : std::string(1, letter);
            // The suit must be set first, because the points depend on it and the ace joker is
            // scored with the joker suit.
            card.points = Card::PointsFor(value, card.suit, deckSize);
            card.imagePath = ImagePath(value, letter, deckSize);
            cards.push_back(std::move(card));
        }
    }
    if (typeJoker == 2) {
        for (int value = 1; value <= 2; ++value) {
            CardIdentity joker;
            joker.cardID = std::to_string(value) + Card::JOKER_SUIT;
            joker.value = value;
            joker.suit = Card::JOKER_SUIT;
            joker.points = Card::PointsFor(value, joker.suit, deckSize);
            joker.imagePath = EXTRA_JOKER_IMAGE;
            cards.push_back(std::move(joker));
        }
    }
    return cards;
}

std::vector<std::unique_ptr<Card>> DeckCatalog::MakeCards(int deckSize, int typeJoker) {
    std::vector<std::unique_ptr<Card>> cards;
    // The temporary list lives until the loop ends, so its strings can be moved into the cards.
    for (CardIdentity& id : Build(deckSize, typeJoker)) {
        cards.push_back(std::make_unique<Card>(std::move(id.cardID), id.value, std::move(id.suit),
                                               deckSize, std::move(id.imagePath)));
    }
    return cards;
}
