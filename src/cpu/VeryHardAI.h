#pragma once

#include <vector>

#include "cpu/AlmostCombine.h"
#include "cpu/CardInfo.h"
#include "cpu/HandQueries.h"
#include "hand/PlayCards.h"

// Very hard level: takes by the Hard test (CpuPlayer adds the seven-card check), throws its
// ten-point cards while it holds five or more of them, and treats as useless a card whose only
// partners are already melded. The behaviour lives as long as the object.
class VeryHardAI {
  public:
    enum class Behavior { knock, color, runcolor, mirvado, throwFaceCards };

    Behavior currentBehavior = Behavior::knock;

    // The Hard take test; melds, deadwood and unusefulCardPoints are not read.
    static bool IsValidCard(const Card* card, const MeldIndexList& melds,
                            const GroupList& multiList,
                            const std::vector<AlmostCombine>& almosCombineCardsList, int deadwood,
                            int unusefulCardPoints);
    // Five or more ten-point cards switch to throwFaceCards; fewer switch it back to knock.
    void UpdateBehavior(const PlayCards& bestPlayCards, const CardList& handPlayer,
                        const CardInfoGrid& cardInfo, const GroupList& multiList, int usedCardsSize,
                        int cpuPoints, int playerPoints);
    Card* GetUnusefulCard(const CardInfoGrid& cardInfo, const GroupList& multiList,
                          const CardList& handPlayer, const std::vector<AlmostCombine>& almostCL,
                          const CardList& usedCards, const PlayCards& bestPlayCards,
                          const CardList& playerTakeCards) const;
    static bool UnusefulCard(const Card* card, const GroupList& multiList,
                             const CardInfoGrid& cardInfo, const PlayCards& bestPlayCards,
                             const CardList& playerTakeCards);
    // True when every group holding the card holds otherwise only cards of the chosen melds.
    static bool OnlyCombineWithMelds(const Card* card, const PlayCards& playCards,
                                     const GroupList& multiList, const CardInfoGrid& cardInfo);
    static bool CardIsInBestMelds(const Card* card, const MeldIndexList& melds,
                                  const GroupList& multiList);
    // The common fallback; also the seven-card check of the take decision.
    static Card* ThrowCard(const MeldIndexList& melds, const CardList& handPlayer,
                           const GroupList& multiList, const std::vector<AlmostCombine>& almostCL,
                           const CardList& usedCards);

    static const char* BehaviorName(Behavior behavior);
    // Counts the cards worth exactly 10 points.
    static int CountTenPointCards(const CardList& handPlayer);
};
