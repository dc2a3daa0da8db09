#pragma once

#include <vector>

#include "cpu/AlmostCombine.h"
#include "cpu/HandQueries.h"

// Normal level: discards as Basic; asks for a discard whose value matches a pair or set of the
// hand (CpuPlayer makes the one-in-five draw around it).
class NormalAI {
  public:
    // True when some group of two or more whose first two cards share a Value has this Value.
    static bool IsValidCard(const Card* card, const GroupList& multiList);
    static bool UnusefulCard(const Card* card, const GroupList& multiList);
    static Card* GetUnusefulCard(const GroupList& multiList, const CardList& handPlayer);
    // The common fallback; the almost-combinations and the discard pile are not read.
    static Card* ThrowCard(const MeldIndexList& melds, const CardList& handPlayer,
                           const GroupList& multiList, const std::vector<AlmostCombine>& almostCL,
                           const CardList& usedCards);
};
