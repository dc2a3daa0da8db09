/*
 * Linear search that compares CardID text and falls back to null when nothing matches.
 */
#include "cards/CardLookup.h"

#include "cards/Card.h"

Card* CardLookup::ById(std::span<Card* const> cards, std::string_view id) {
    for (Card* card : cards) {
        if (card->CardID == id) {
            return card;
        }
    }
    return nullptr;
}
