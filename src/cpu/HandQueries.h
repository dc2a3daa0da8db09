#pragma once

#include <vector>

#include "cards/Card.h"
#include "cpu/CardInfo.h"
#include "hand/PlayCards.h"

// Small queries over the evaluation's lists and the knowledge grid that several CPU levels share.
class HandQueries {
  public:
    static bool IsJoker(const Card* card);

    // Whether the group holds a card with the same CardID.
    static bool HoldsCardID(CardView group, const Card* card);
    // Whether the group holds this very card object.
    static bool HoldsCard(CardView group, const Card* card);
    // Whether a group listed in melds holds this card object (a card of the chosen melds).
    static bool InGroups(const Card* card, const MeldIndexList& melds, const GroupList& multiList);

    // The card of highest Value among those that pass, the earlier one on equal values; or none.
    template <typename Pred>
    static Card* Highest(const CardList& hand, Pred passes);

    // The grid cell of a card: row by suit index, column Value - 1.
    static CardInfo& CellOf(CardInfoGrid& grid, const Card* card);
    static const CardInfo& CellOf(const CardInfoGrid& grid, const Card* card);
    // Whether the card of this row and value can still turn up (probability above 0). A value
    // outside the grid names no card and cannot.
    static bool CanTurnUp(const CardInfoGrid& grid, int row, int value);

    // Suit rows 0 to 3 whose cell of this value holds the CardID of no card of the group and can
    // still turn up: the cards that could join a group of one value.
    static int CountSetCompletions(const CardInfoGrid& grid, int value, CardView group);
    static int CountSetCompletions(const CardInfoGrid& grid, int value, const Card* a,
                                   const Card* b);
    // Cells that could extend a run pair: below the low card (not below an ace) and above the
    // high card, of those that can still turn up.
    static int CountRunCompletions(const CardInfoGrid& grid, const Card* a, const Card* b);
};

template <typename Pred>
Card* HandQueries::Highest(const CardList& hand, Pred passes) {
    Card* best = nullptr;
    for (Card* card : hand) {
        if (passes(card) && (best == nullptr || card->Value > best->Value)) {
            best = card;
        }
    }
    return best;
}
