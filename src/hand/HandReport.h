#pragma once

#include <string>

#include "hand/PlayCards.h"

class Player;

// Writes the evaluation of a hand as one line of JSON (the `eval` tool's output): the groups,
// every play, the best play, the close flags, the close card, the deadwood cards and the hand
// orders of the sorts, then optionally the result of offering cards for layoff. Written by hand
// rather than through a JSON library so that a million hands are quick to report.
class HandReport {
  public:
    // `player` must have just been evaluated. The sorts are applied to copies of its hand
    // lists; the layoff (when `withLayoff`) changes its best melds as a closer's would.
    void Append(std::string& out, Player& player, const CardList& layoff, bool withLayoff);

  private:
    // Hand lists saved around the sorts, kept to avoid allocating per hand.
    CardList savedHand_;
    CardList savedAux_;
};
