#include "cards/Card.h"

#include <utility>

Card::Card(std::string cardID, int value, std::string suit, int deckSize, std::string imagePath) {
    SetIdentity(std::move(cardID), value, std::move(suit), deckSize, std::move(imagePath));
}

void Card::SetIdentity(std::string cardID, int value, std::string suit, int deckSize,
                       std::string imagePath) {
    CardID = std::move(cardID);
    Value = value;
    Suit = std::move(suit);
    points = PointsFor(Value, Suit, deckSize);
    this->imagePath = std::move(imagePath);
}

int Card::PointsFor(int value, const std::string& suit, int deckSize) {
    if (suit == JOKER_SUIT) {
        return 25;
    }
    const int firstTenPointValue = deckSize == 40 ? 8 : 10;
    return value < firstTenPointValue ? value : 10;
}
