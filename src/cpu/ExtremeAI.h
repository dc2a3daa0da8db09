#pragma once

#include <vector>

#include "cpu/AlmostCombine.h"
#include "cpu/CardInfo.h"
#include "cpu/HandQueries.h"
#include "hand/PlayCards.h"

// Extreme level: takes a discard only when it fits a group of the hand (CpuPlayer adds the
// seven-card check) and discards the card outside its chosen melds that scores lowest by what it
// can still contribute. The behaviour and colorSuit live as long as the object.
class ExtremeAI {
  public:
    enum class Behavior { knock, color, runcolor, mirvado, throwFaceCards };

    Behavior currentBehavior = Behavior::knock;
    // Suit letter of the last natural card of the hand at the last update.
    char colorSuit = 'O';

    // Only card and multiList are read.
    static bool IsValidCard(const Card* card, const MeldIndexList& melds,
                            const GroupList& multiList,
                            const std::vector<AlmostCombine>& almosCombineCardsList, int deadwood,
                            int unusefulCardPoints);
    void UpdateBehavior(const PlayCards& bestPlayCards, const CardList& handPlayer,
                        const CardInfoGrid& cardInfo, const GroupList& multiList, int usedCardsSize,
                        int cpuPoints, int playerPoints);
    Card* GetUnusefulCard(const CardInfoGrid& cardInfo, const GroupList& multiList,
                          const CardList& handPlayer, const std::vector<AlmostCombine>& almostCL,
                          const CardList& usedCards, const PlayCards& bestPlayCards,
                          const CardList& playerTakeCards,
                          const std::vector<CardList>& triangleCards) const;
    // 0 to 5; low marks a card of little use.
    static int GetScoreCard(const Card* card, const GroupList& multiList,
                            const CardInfoGrid& cardInfo, const PlayCards& bestPlayCards,
                            const CardList& playerTakeCards,
                            const std::vector<AlmostCombine>& almostCL,
                            const std::vector<CardList>& triangleCards);
    static bool OnlyCombineWithMelds(const Card* card, const PlayCards& playCards,
                                     const GroupList& multiList, const CardInfoGrid& cardInfo);
    static bool CardIsInBestMelds(const Card* card, const MeldIndexList& melds,
                                  const GroupList& multiList);
    // True when none of the groups holding the card can still grow.
    static bool CardCannotMeld(const Card* card, const CardInfoGrid& cardInfo,
                               const GroupList& multiList);
    // The most cards (0 to 2) that could still complete one of the card's pairs.
    static int GetNumberOfCardsCanCombineInBestMeldOfCard(const Card* card,
                                                          const CardInfoGrid& cardInfo,
                                                          const GroupList& multiList);
    static bool IsTriangleCard(const Card* card, const std::vector<CardList>& triangleCards);
    // Whether a two-card group can still become a meld with one more card.
    static bool ParCanCombine(const Card* cardA, const Card* cardB, const CardInfoGrid& cardInfo);

    static const char* BehaviorName(Behavior behavior);
};
