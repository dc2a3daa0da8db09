#pragma once

#include <vector>

#include "cpu/HandQueries.h"

// Basic level: discards the highest card that no group of three or more holds. It takes no card
// from the discard pile (the joker rule is CpuPlayer's). Its ThrowCard is the discard fallback
// of every level.
class BasicAI {
  public:
    // True when no group of three or more cards holds the card.
    static bool UnusefulCard(const Card* card, const GroupList& multiList);
    // The highest useless card of the hand (the earlier one on equal values), or none.
    static Card* GetUnusefulCard(const GroupList& multiList, const CardList& handPlayer);
    // The highest card outside the groups that melds lists, or none when all are melded.
    static Card* ThrowCard(const MeldIndexList& melds, const CardList& handPlayer,
                           const GroupList& multiList);
};
