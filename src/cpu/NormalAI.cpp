/*
 * Judges a discard by comparing its value with the groups of the hand, and hands each question
 * about what to throw to BasicAI unchanged.
 */
#include "cpu/NormalAI.h"

#include "cpu/BasicAI.h"

bool NormalAI::IsValidCard(const Card* card, const GroupList& multiList) {
    for (const CardGroup& group : multiList) {
        // The size test comes first so that group[1] exists. A group 5-5 accepts a 5, while a run
        // 5-6-7 is passed over.
        if (group.size() >= 2 && group[0]->Value == group[1]->Value &&
            card->Value == group[0]->Value) {
            return true;
        }
    }
    return false;
}

bool NormalAI::UnusefulCard(const Card* card, const GroupList& multiList) {
    return BasicAI::UnusefulCard(card, multiList);
}

Card* NormalAI::GetUnusefulCard(const GroupList& multiList, const CardList& handPlayer) {
    return BasicAI::GetUnusefulCard(multiList, handPlayer);
}

Card* NormalAI::ThrowCard(const MeldIndexList& melds, const CardList& handPlayer,
                          const GroupList& multiList, const std::vector<AlmostCombine>&,
                          const CardList&) {
    return BasicAI::ThrowCard(melds, handPlayer, multiList);
}
