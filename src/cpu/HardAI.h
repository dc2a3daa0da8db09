#pragma once

#include <vector>

#include "cpu/AlmostCombine.h"
#include "cpu/CardInfo.h"
#include "cpu/HandQueries.h"

// Hard level: asks for any discard that fits a group of the hand or fills the gap of an
// almost-combination, and keeps the pairs that can still grow into a meld.
class HardAI {
  public:
    static bool IsValidCard(const Card* card, const GroupList& multiList,
                            const std::vector<AlmostCombine>& almostCombineCardsList);
    // Step 1 of the take test alone: the card's value matches a pair or set, or it is next in
    // value (same suit as the group's first card) to a card of a run group.
    static bool FitsGroup(const Card* card, const GroupList& multiList);

    static Card* GetUnusefulCard(const CardInfoGrid& cardInfo, const GroupList& multiList,
                                 const CardList& handPlayer,
                                 const std::vector<AlmostCombine>& almostCL,
                                 const CardList& usedCards);
    // True when every group holding the card is a natural pair that can no longer grow.
    static bool UnusefulCard(const Card* card, const GroupList& multiList,
                             const CardInfoGrid& cardInfo);
    // True when the missing middle card can still turn up (the name says the opposite).
    static bool ImposibleCombine(const AlmostCombine& almostC, const CardInfoGrid& cardInfo);
    // True when an almost-combination holds the card; index gets the first one's position.
    static bool CardAlmostCombine(const Card* card, const std::vector<AlmostCombine>& almostCL,
                                  int& index);
    static Card* ThrowCard(const MeldIndexList& melds, const CardList& handPlayer,
                           const GroupList& multiList, const std::vector<AlmostCombine>& almostCL,
                           const CardList& usedCards);
};
