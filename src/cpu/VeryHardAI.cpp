/*
 * Chooses the very hard level's discards and leaves the take test to HardAI and the fallback throw
 * to BasicAI. UpdateBehavior derives currentBehavior from the hand and GetUnusefulCard reads it,
 * so the update has to run first for the choice to fit the present hand. The best melds and the
 * melds of a card info cell are both indices into multiList, so all three must come from the same
 * evaluation.
 */
#include "cpu/VeryHardAI.h"

#include "cpu/BasicAI.h"
#include "cpu/HardAI.h"

namespace {
constexpr int kFacePoints = 10;
constexpr int kFaceCardsToThrow = 5;
}  // namespace

bool VeryHardAI::IsValidCard(const Card* card, const MeldIndexList&, const GroupList& multiList,
                             const std::vector<AlmostCombine>& almosCombineCardsList, int, int) {
    return HardAI::IsValidCard(card, multiList, almosCombineCardsList);
}

int VeryHardAI::CountTenPointCards(const CardList& handPlayer) {
    int count = 0;
    for (const Card* card : handPlayer) {
        if (card->points == kFacePoints) {
            ++count;
        }
    }
    return count;
}

void VeryHardAI::UpdateBehavior(const PlayCards&, const CardList& handPlayer, const CardInfoGrid&,
                                const GroupList&, int, int, int) {
    // Five ten-point cards override whatever behaviour was set. Dropping to four leads back to
    // knock, not to the earlier behaviour, while a behaviour such as color is left alone by a low
    // count.
    if (CountTenPointCards(handPlayer) >= kFaceCardsToThrow) {
        currentBehavior = Behavior::throwFaceCards;
    } else if (currentBehavior == Behavior::throwFaceCards) {
        currentBehavior = Behavior::knock;
    }
}

Card* VeryHardAI::GetUnusefulCard(const CardInfoGrid& cardInfo, const GroupList& multiList,
                                  const CardList& handPlayer, const std::vector<AlmostCombine>&,
                                  const CardList&, const PlayCards& bestPlayCards,
                                  const CardList& playerTakeCards) const {
    if (currentBehavior == Behavior::throwFaceCards) {
        Card* best = nullptr;
        for (Card* card : handPlayer) {
            // Each candidate is worth exactly 10, so the strict comparison keeps the first one
            // found: the earliest unmelded ten-point card in hand order.
            if (card->points == kFacePoints &&
                !CardIsInBestMelds(card, bestPlayCards.melds, multiList) &&
                (best == nullptr || card->points > best->points)) {
                best = card;
            }
        }
        // When all ten-point cards sit in the best melds there is nothing to throw here, and the
        // general choice below decides.
        if (best != nullptr) {
            return best;
        }
    }
    return HandQueries::Highest(handPlayer, [&](const Card* card) {
        return !CardIsInBestMelds(card, bestPlayCards.melds, multiList) &&
               UnusefulCard(card, multiList, cardInfo, bestPlayCards, playerTakeCards);
    });
}

bool VeryHardAI::UnusefulCard(const Card* card, const GroupList& multiList,
                              const CardInfoGrid& cardInfo, const PlayCards& bestPlayCards,
                              const CardList&) {
    // A joker is kept whatever its groups are, so it is ruled out before its cell is looked up.
    if (HandQueries::IsJoker(card)) {
        return false;
    }
    if (HandQueries::CellOf(cardInfo, card).combType == 0) {
        return true;
    }
    return OnlyCombineWithMelds(card, bestPlayCards, multiList, cardInfo);
}

bool VeryHardAI::OnlyCombineWithMelds(const Card* card, const PlayCards& playCards,
                                      const GroupList& multiList, const CardInfoGrid& cardInfo) {
    // For a 7 whose only group is 5-6-7, the answer is true if the 5 and the 6 are both in chosen
    // melds, and false as soon as one of them is free. A card with no groups gives true.
    for (int index : HandQueries::CellOf(cardInfo, card).melds) {
        for (const Card* member : multiList[static_cast<size_t>(index)]) {
            if (member != card && !CardIsInBestMelds(member, playCards.melds, multiList)) {
                return false;
            }
        }
    }
    return true;
}

bool VeryHardAI::CardIsInBestMelds(const Card* card, const MeldIndexList& melds,
                                   const GroupList& multiList) {
    return HandQueries::InGroups(card, melds, multiList);
}

Card* VeryHardAI::ThrowCard(const MeldIndexList& melds, const CardList& handPlayer,
                            const GroupList& multiList, const std::vector<AlmostCombine>&,
                            const CardList&) {
    return BasicAI::ThrowCard(melds, handPlayer, multiList);
}

const char* VeryHardAI::BehaviorName(Behavior behavior) {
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
    // Reached only by a value that is none of the enumerators.
    return "knock";
}
