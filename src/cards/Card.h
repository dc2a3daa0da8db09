#pragma once

#include <string>

// One physical card of a match. The identity fields come first and never change once the deck
// has built the card; the table half of the card (images, position, move and flip) builds on
// them. Cards are referred to by pointer: there is exactly one object per physical card.
class Card {
  public:
    // Suit letter of a joker. Any card with this letter melds only as a joker.
    static constexpr const char* JOKER_SUIT = "J";

    Card() = default;
    Card(std::string cardID, int value, std::string suit, int deckSize, std::string imagePath);
    virtual ~Card() = default;

    Card(const Card&) = delete;
    Card& operator=(const Card&) = delete;

    // Sets the identity; `points` follows from the suit, the value and the deck size.
    void SetIdentity(std::string cardID, int value, std::string suit, int deckSize,
                     std::string imagePath);

    bool IsJoker() const { return Suit == JOKER_SUIT; }

    // Score of an unmelded card: 25 for a joker, the value below 8 (40 cards) or 10 (48 cards),
    // else 10.
    static int PointsFor(int value, const std::string& suit, int deckSize);

    std::string CardID;
    int points = 0;
    int Value = 0;
    std::string Suit;
    // Asset path of the face image, e.g. "Images/Cards/10B".
    std::string imagePath;
};
