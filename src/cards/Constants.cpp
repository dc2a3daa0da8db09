/*
 * Converts design pixels to world units and suit letters to table indexes, with the other suit
 * overloads ending in the text one.
 */
#include "cards/Constants.h"

#include "cards/Card.h"

Constants::Coord Constants::ChangeCoord(float x, float y) {
    // The deck at (70, 320) becomes ((70 - 568) / 100, 0) = (-4.98, 0).
    return Coord{(x - static_cast<float>(SCREEN_SIZEX) * 0.5f) / 100.0f,
                 (y - static_cast<float>(SCREEN_SIZEY) * 0.5f) / 100.0f};
}

int Constants::GetIndexSuit(std::string_view suit) {
    if (suit == "O") {
        return 0;
    }
    if (suit == "C") {
        return 1;
    }
    if (suit == "E") {
        return 2;
    }
    if (suit == "B") {
        return 3;
    }
    return 4;
}

int Constants::GetIndexSuit(const Card& card) {
    return GetIndexSuit(std::string_view(card.Suit));
}

int Constants::GetIndexSuit(const Card* card) {
    // A null card shares index 4 with the jokers.
    return card ? GetIndexSuit(*card) : 4;
}
