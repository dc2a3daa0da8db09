/*
 * Chooses discards by scoring the cards outside the chosen melds and giving up the lowest, and
 * takes a card only if it fits a group of the hand. UpdateBehavior sets the behaviour that
 * GetUnusefulCard reads, so it has to run first for the current hand to count. The scoring follows
 * the group indexes stored in each card's grid cell into multiList, so the grid and the groups
 * must come from the same evaluation. Several tests are shared with the Hard and VeryHard levels.
 */
#include "cpu/ExtremeAI.h"

#include <algorithm>

#include "cpu/HardAI.h"
#include "cpu/VeryHardAI.h"

namespace {
// Number of ten-point cards in the hand from which the level turns to throwing face cards.
constexpr int kFaceCardsToThrow = 5;
constexpr int kHighFaceValue = 11;
// Above 4, the best score a pair can earn (2 times 2 completing cards), so triangle cards are
// given up last.
constexpr int kTriangleScore = 5;

bool IsNaturalSuit(const std::string& suit) {
    return suit == "O" || suit == "C" || suit == "E" || suit == "B";
}
}  // namespace

bool ExtremeAI::IsValidCard(const Card* card, const MeldIndexList&, const GroupList& multiList,
                            const std::vector<AlmostCombine>&, int, int) {
    return HardAI::FitsGroup(card, multiList);
}

void ExtremeAI::UpdateBehavior(const PlayCards&, const CardList& handPlayer, const CardInfoGrid&,
                               const GroupList&, int, int, int) {
    // Each natural card overwrites the letter, so the last one in hand order wins. A hand without
    // natural cards keeps the earlier letter.
    for (const Card* card : handPlayer) {
        if (IsNaturalSuit(card->Suit)) {
            colorSuit = card->Suit[0];
        }
    }
    // With five ten-point cards the behaviour becomes throwFaceCards; if the next update counts
    // four, it returns to knock. Below the limit, other behaviours are left as they are.
    if (VeryHardAI::CountTenPointCards(handPlayer) >= kFaceCardsToThrow) {
        currentBehavior = Behavior::throwFaceCards;
    } else if (currentBehavior == Behavior::throwFaceCards) {
        currentBehavior = Behavior::knock;
    }
}

// Returns null when no card qualifies: all lie in the chosen melds or, under throwFaceCards, those
// outside them are all below 11.
Card* ExtremeAI::GetUnusefulCard(const CardInfoGrid& cardInfo, const GroupList& multiList,
                                 const CardList& handPlayer,
                                 const std::vector<AlmostCombine>& almostCL, const CardList&,
                                 const PlayCards& bestPlayCards, const CardList& playerTakeCards,
                                 const std::vector<CardList>& triangleCards) const {
    const bool onlyHighFaces = currentBehavior == Behavior::throwFaceCards;
    Card* best = nullptr;
    int bestScore = 0;
    for (Card* card : handPlayer) {
        if (CardIsInBestMelds(card, bestPlayCards.melds, multiList) ||
            (onlyHighFaces && card->Value < kHighFaceValue)) {
            continue;
        }
        const int score = GetScoreCard(card, multiList, cardInfo, bestPlayCards, playerTakeCards,
                                       almostCL, triangleCards);
        // On equal scores the higher value goes. With scores 2, 0 and 0 for values 4, 6 and 12,
        // the 12 is chosen; if the values are equal too, the card earlier in the hand is.
        if (best == nullptr || score < bestScore ||
            (score == bestScore && card->Value > best->Value)) {
            best = card;
            bestScore = score;
        }
    }
    return best;
}

// The order of the tests matters: a card useful only to existing melds scores 0 even if it is in a
// triangle, while a triangle card scores 5 even if its groups can no longer grow.
int ExtremeAI::GetScoreCard(const Card* card, const GroupList& multiList,
                            const CardInfoGrid& cardInfo, const PlayCards& bestPlayCards,
                            const CardList&, const std::vector<AlmostCombine>&,
                            const std::vector<CardList>& triangleCards) {
    const int combType = HandQueries::CellOf(cardInfo, card).combType;
    if (combType == 0) {
        return 0;
    }
    if (combType == 1) {
        return 1;
    }
    if (OnlyCombineWithMelds(card, bestPlayCards, multiList, cardInfo)) {
        return 0;
    }
    if (IsTriangleCard(card, triangleCards)) {
        return kTriangleScore;
    }
    if (CardCannotMeld(card, cardInfo, multiList)) {
        return 0;
    }
    // A pair that two cards could complete gives 4, one that a single card could complete gives 2.
    return 2 * GetNumberOfCardsCanCombineInBestMeldOfCard(card, cardInfo, multiList);
}

// Shares the VeryHard rule, so a change there alters the scores here as well.
bool ExtremeAI::OnlyCombineWithMelds(const Card* card, const PlayCards& playCards,
                                     const GroupList& multiList, const CardInfoGrid& cardInfo) {
    return VeryHardAI::OnlyCombineWithMelds(card, playCards, multiList, cardInfo);
}

bool ExtremeAI::CardIsInBestMelds(const Card* card, const MeldIndexList& melds,
                                  const GroupList& multiList) {
    return VeryHardAI::CardIsInBestMelds(card, melds, multiList);
}

// Stops at the first group that can still grow; a card without groups counts as unable to meld.
// Only the ends of a group are examined: equal values such as 5 and 5 mean a set, different ones
// such as 5 and 7 a run.
bool ExtremeAI::CardCannotMeld(const Card* card, const CardInfoGrid& cardInfo,
                               const GroupList& multiList) {
    for (int index : HandQueries::CellOf(cardInfo, card).melds) {
        const CardGroup& group = multiList[static_cast<size_t>(index)];
        const Card* first = group.front();
        const Card* last = group.back();
        // A joker at either end settles the question before any values are compared.
        if (HandQueries::IsJoker(first) || HandQueries::IsJoker(last)) {
            return false;
        }
        if (first->Value == last->Value) {
            if (HandQueries::CountSetCompletions(cardInfo, first->Value, group) > 0) {
                return false;
            }
        } else if (HandQueries::CountRunCompletions(cardInfo, first, last) > 0) {
            return false;
        }
    }
    return true;
}

int ExtremeAI::GetNumberOfCardsCanCombineInBestMeldOfCard(const Card* card,
                                                          const CardInfoGrid& cardInfo,
                                                          const GroupList& multiList) {
    int most = 0;
    for (int index : HandQueries::CellOf(cardInfo, card).melds) {
        const CardGroup& group = multiList[static_cast<size_t>(index)];
        // Larger groups are passed over, so a card that has only those gets 0. With a 5-5 pair
        // open to one card and a 5-6 pair open to two, the result is 2.
        if (group.size() != 2) {
            continue;
        }
        const int count = group[0]->Value == group[1]->Value
                              ? HandQueries::CountSetCompletions(cardInfo, group[0]->Value, group)
                              : HandQueries::CountRunCompletions(cardInfo, group[0], group[1]);
        most = std::max(most, count);
    }
    return most;
}

// Compares by CardID. CpuPlayer only ever adds triangles, so a card once listed keeps this mark in
// later turns and rounds.
bool ExtremeAI::IsTriangleCard(const Card* card, const std::vector<CardList>& triangleCards) {
    return std::any_of(
        triangleCards.begin(), triangleCards.end(),
        [card](const CardList& triangle) { return HandQueries::HoldsCardID(triangle, card); });
}

// A pair with a joker always passes. Equal values are tested as a set and all others as a run,
// without comparing suits here.
bool ExtremeAI::ParCanCombine(const Card* cardA, const Card* cardB, const CardInfoGrid& cardInfo) {
    if (HandQueries::IsJoker(cardA) || HandQueries::IsJoker(cardB)) {
        return true;
    }
    if (cardA->Value == cardB->Value) {
        return HandQueries::CountSetCompletions(cardInfo, cardA->Value, cardA, cardB) > 0;
    }
    return HandQueries::CountRunCompletions(cardInfo, cardA, cardB) > 0;
}

// These texts appear in the script report as "extremeBehavior", so renaming one changes that
// output. The return after the switch covers a value outside the enum.
const char* ExtremeAI::BehaviorName(Behavior behavior) {
    switch (behavior) {
        case Behavior::knock:
            return "knock";
        case Behavior::color:
            return "color";
        case Behavior::runcolor:
            return "runcolor";
        case Behavior::mirvado:
            return "mirvado";
        case Behavior::throwFaceCards:
            return "throwFaceCards";
    }
    return "knock";
}
