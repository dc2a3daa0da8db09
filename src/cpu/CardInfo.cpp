/*
 * Fills one grid cell from a card's identity, leaving probability and group data at their
 * defaults.
 */
#include "cpu/CardInfo.h"

#include <algorithm>
#include <utility>

CardInfo::CardInfo(std::string cardID_, std::string suit_, int value_)
    : cardID(std::move(cardID_)),
      suit(std::move(suit_)),
      value(value_),
      points(std::min(value_ - 1, 10)) {}
