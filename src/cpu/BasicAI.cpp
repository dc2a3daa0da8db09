/*
 * Picks discards by filtering the hand with a predicate and letting HandQueries::Highest choose
 * among the cards that pass.
 */
#include "cpu/BasicAI.h"

bool BasicAI::UnusefulCard(const Card* card, const GroupList& multiList) {
    for (const CardGroup& group : multiList) {
        // A pair does not protect its cards; only groups of three or more do.
        if (group.size() >= 3 && HandQueries::HoldsCardID(group, card)) {
            return false;
        }
    }
    return true;
}

Card* BasicAI::GetUnusefulCard(const GroupList& multiList, const CardList& handPlayer) {
    return HandQueries::Highest(handPlayer,
                                [&](const Card* card) { return UnusefulCard(card, multiList); });
}

Card* BasicAI::ThrowCard(const MeldIndexList& melds, const CardList& handPlayer,
                         const GroupList& multiList) {
    // Unlike UnusefulCard, this looks only at the groups listed in melds, so a card held by an
    // unlisted group may go.
    return HandQueries::Highest(handPlayer, [&](const Card* card) {
        return !HandQueries::InGroups(card, melds, multiList);
    });
}
