/*
 * Decides whether a card is worth taking and which card of the hand to give up. The take test
 * tries the groups first and the gaps of the almost-combinations second. The search for a card to
 * give up runs each hand card through UnusefulCard and then through CardAlmostCombine, and keeps
 * the highest that passes. ThrowCard leaves its choice to BasicAI. No state survives a call: the
 * results rest on the lists and the grid passed in.
 */
#include "cpu/HardAI.h"

#include <cstdlib>

#include "cards/Constants.h"
#include "cpu/BasicAI.h"

namespace {

bool NextInValue(const Card* card, const CardGroup& group) {
    for (const Card* member : group) {
        if (std::abs(card->Value - member->Value) == 1) {
            return true;
        }
    }
    return false;
}

// Relies on the two values being two apart, in either order: 4 and 6 give 4 + 1, 6 and 4 give 6 -
// 1, both 5.
int MiddleValue(const AlmostCombine& pair) {
    return pair.cardA->Value < pair.cardB->Value ? pair.cardA->Value + 1 : pair.cardA->Value - 1;
}

}  // namespace

bool HardAI::FitsGroup(const Card* card, const GroupList& multiList) {
    for (const CardGroup& group : multiList) {
        if (group.size() < 2) {
            continue;
        }
        // The first two cards tell a set from a run, which is why shorter groups are skipped
        // above.
        if (group[0]->Value == group[1]->Value) {
            if (card->Value == group[0]->Value) {
                return true;
            }
        } else if (card->Suit == group[0]->Suit && NextInValue(card, group)) {
            return true;
        }
    }
    return false;
}

bool HardAI::IsValidCard(const Card* card, const GroupList& multiList,
                         const std::vector<AlmostCombine>& almostCombineCardsList) {
    if (FitsGroup(card, multiList)) {
        return true;
    }
    for (const AlmostCombine& pair : almostCombineCardsList) {
        if (card->Value == MiddleValue(pair) && card->Suit == pair.cardA->Suit) {
            return true;
        }
    }
    return false;
}

bool HardAI::UnusefulCard(const Card* card, const GroupList& multiList,
                          const CardInfoGrid& cardInfo) {
    for (const CardGroup& group : multiList) {
        if (!HandQueries::HoldsCardID(group, card)) {
            continue;
        }
        // Only a two-card group can leave the card free to go; a group of another size that holds
        // it settles the answer at once.
        if (group.size() != 2) {
            return false;
        }
        const Card* a = group[0];
        const Card* b = group[1];
        if (HandQueries::IsJoker(a) || HandQueries::IsJoker(b)) {
            return false;
        }
        if (a->Value == b->Value) {
            const int rowA = Constants::GetIndexSuit(a);
            const int rowB = Constants::GetIndexSuit(b);
            // For a pair of sevens in rows 0 and 2 this looks at rows 1 and 3; one seven that can
            // still turn up is enough to keep the pair.
            for (int row = 0; row < kCardInfoRows - 1; ++row) {
                if (row != rowA && row != rowB && HandQueries::CanTurnUp(cardInfo, row, a->Value)) {
                    return false;
                }
            }
        } else if (HandQueries::CountRunCompletions(cardInfo, a, b) > 0) {
            return false;
        }
    }
    return true;
}

bool HardAI::ImposibleCombine(const AlmostCombine& almostC, const CardInfoGrid& cardInfo) {
    const Card* low = almostC.cardA->Value < almostC.cardB->Value ? almostC.cardA : almostC.cardB;
    return HandQueries::CanTurnUp(cardInfo, Constants::GetIndexSuit(low), low->Value + 1);
}

// Compares by CardID, so another object for the same card also matches. When nothing matches,
// index keeps the value the caller gave it.
bool HardAI::CardAlmostCombine(const Card* card, const std::vector<AlmostCombine>& almostCL,
                               int& index) {
    for (size_t i = 0; i < almostCL.size(); ++i) {
        if (almostCL[i].cardA->CardID == card->CardID ||
            almostCL[i].cardB->CardID == card->CardID) {
            index = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

Card* HardAI::GetUnusefulCard(const CardInfoGrid& cardInfo, const GroupList& multiList,
                              const CardList& handPlayer,
                              const std::vector<AlmostCombine>& almostCL, const CardList&) {
    // The result is null when no card of the hand passes, so callers must be ready for that.
    return HandQueries::Highest(handPlayer, [&](const Card* card) {
        if (!UnusefulCard(card, multiList, cardInfo)) {
            return false;
        }
        int index = -1;
        // Returning here also keeps the initial -1 from being used as a position below.
        if (!CardAlmostCombine(card, almostCL, index)) {
            return true;
        }
        return ImposibleCombine(almostCL[static_cast<size_t>(index)], cardInfo) || index == 2;
    });
}

Card* HardAI::ThrowCard(const MeldIndexList& melds, const CardList& handPlayer,
                        const GroupList& multiList, const std::vector<AlmostCombine>&,
                        const CardList&) {
    return BasicAI::ThrowCard(melds, handPlayer, multiList);
}
