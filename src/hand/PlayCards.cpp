/*
 * Copies and compares card groups, and scores a play from the groups its indexes name.
 * CalculateStats adds up the melds, marks their cards in the hand, then derives the deadwood,
 * leaving out one discard when the hand holds a card more than HANDSIZE.
 */
#include "hand/PlayCards.h"

#include <algorithm>

#include "cards/Card.h"
#include "cards/Constants.h"

// Cards past CAPACITY are dropped. The unused slots start as null, so the fixed copy of the short
// slots reads set values.
CardGroup::CardGroup(CardView cards) : cards_{}, size_(std::min(cards.size(), CAPACITY)) {
    std::copy_n(cards.begin(), size_, cards_.begin());
}

// CopyCards has already filled the slots below SHORT and calls this only when size_ is above
// SHORT, so the range is never reversed.
void CardGroup::CopyLongCards(const std::array<Card*, CAPACITY>& cards) {
    std::copy(cards.begin() + SHORT, cards.begin() + static_cast<std::ptrdiff_t>(size_),
              cards_.begin() + SHORT);
}

// Compares lengths too, and card pointers rather than ranks or suits.
bool CardGroup::operator==(const CardGroup& other) const {
    return std::equal(begin(), end(), other.begin(), other.end());
}

bool MeldIndexList::operator==(const MeldIndexList& other) const {
    return std::equal(begin(), end(), other.begin(), other.end());
}

void PlayCards::CalculateStats(const GroupList& multiList, const CardList& handPlayer,
                               int totalPointsHand) {
    numJokers = 0;
    numCards = 0;
    int meldPoints = 0;
    int meldCount = 0;
    std::vector<bool> marked(handPlayer.size(), false);

    for (int index : melds) {
        const CardGroup& group = multiList[static_cast<std::size_t>(index)];
        for (const Card* card : group) {
            meldPoints += card->points;
            if (card->IsJoker()) {
                ++numJokers;
            }
            // A meld card that is not in handPlayer marks nothing, yet its points and its place in
            // the count still apply.
            auto it = std::find(handPlayer.begin(), handPlayer.end(), card);
            if (it != handPlayer.end()) {
                marked[static_cast<std::size_t>(it - handPlayer.begin())] = true;
            }
        }
        numCards += static_cast<int>(group.size());
        meldCount += static_cast<int>(group.size());
    }
    // With HANDSIZE 7, melds of 3 and 3 leave 1; eight melded cards give -1.
    unusedCards = Constants::HANDSIZE - meldCount;

    if (handPlayer.size() != Constants::HANDSIZE + 1) {
        deadwood = totalPointsHand - meldPoints;
        return;
    }
    // Eight cards: the highest unmelded card is the one to be discarded.
    const Card* discard = nullptr;
    for (std::size_t i = 0; i < handPlayer.size(); ++i) {
        // Among equal points the first card stays, which does not alter the deadwood.
        if (!marked[i] && (discard == nullptr || handPlayer[i]->points > discard->points)) {
            discard = handPlayer[i];
        }
    }
    // Seven of eight melded: the one card left is the discard. Otherwise a hand of 40 with 18
    // melded and a highest loose card of 10 gives 12.
    if (unusedCards == 0) {
        deadwood = 0;
    } else if (discard != nullptr) {
        deadwood = totalPointsHand - meldPoints - discard->points;
    }
    // All eight melded: deadwood keeps its start value, so the play is never the best.
}
