/*
 * Answers draw, discard and lay-off questions by running a computer player on a copy of the seat's
 * hand. The take decision tries the pile card in that copy, evaluates the larger hand and then
 * restores the copy. A discard without a plan is chosen from whatever was mirrored last, so the
 * caller must mirror the hand again after a real draw. Take decisions are remembered per turn,
 * lay-off progress per hand size.
 */
#include "tools/BotMind.h"

#include <algorithm>

#include "cards/Card.h"
#include "platform/GameObject.h"

BotMind::BotMind(RandomSource& random, int level, int closeLimit, int sixCards) : cpu_(random) {
    cpu_.SetAIDifficulty(level);
    cpu_.CloseLimitNumber = closeLimit;
    cpu_.SixCardsLimit = sixCards;
}

void BotMind::MirrorHand(const CardList& hand) {
    cpu_.handPlayer = hand;
    cpu_.FindBestPlay();
}

void BotMind::MirrorSeat(const Player& seat) {
    cpu_.handPlayer = seat.handPlayer;
    cpu_.totalPoints = seat.totalPoints;
    cpu_.FindBestPlay();
}

// Compares with the previous evaluation, so the mirror must be current: 3 melded cards growing to
// 4 gives true, 3 staying 3 gives false. The card stays in the mirror until the caller restores
// it.
bool BotMind::AddPileCard(Card* top) {
    const int meldedBefore = cpu_.bestPlayCards.numCards;
    cpu_.handPlayer.push_back(top);
    cpu_.FindBestPlay();
    return cpu_.bestPlayCards.numCards > meldedBefore;
}

namespace {

// A close needs both sides to have discarded.
bool MayClose(int ownDiscards, int rivalDiscards) {
    return ownDiscards >= 1 && rivalDiscards >= 1;
}

}  // namespace

bool BotMind::WantsPile(const CardList& hand, const CardList& pile, int ownDiscards,
                        int rivalDiscards) {
    if (decidedTurn_ == ownDiscards) {
        return wantsPile_;
    }
    decidedTurn_ = ownDiscards;
    wantsPile_ = false;
    if (!pile.empty() && cpu_.IsValidCard(pile.back(), pile)) {
        const bool meldsMore = AddPileCard(pile.back());
        wantsPile_ = (cpu_.CpuCanClose() && MayClose(ownDiscards, rivalDiscards)) || meldsMore;
        MirrorHand(hand);
    }
    return wantsPile_;
}

bool BotMind::WantsPileWithPlan(const Player& seat, const CardList& pile, int ownDiscards,
                                int rivalDiscards, int rivalTotal) {
    const Card* top = pile.empty() ? nullptr : pile.back();
    if (decidedTurn_ == ownDiscards && decidedTop_ == top) {
        return wantsPile_;
    }
    decidedTurn_ = ownDiscards;
    decidedTop_ = top;
    wantsPile_ = false;
    plannedDiscard_ = nullptr;
    if (top == nullptr || !cpu_.IsValidCard(pile.back(), pile)) {
        return false;
    }
    const bool meldsMore = AddPileCard(pile.back());
    // Must run while the mirror still holds the extra card, before MirrorSeat puts the real hand
    // back.
    Card* discard = cpu_.ThrowCard(pile, rivalTotal);
    if (cpu_.CpuCanClose() && MayClose(ownDiscards, rivalDiscards)) {
        wantsPile_ = true;
    } else if (meldsMore && discard != nullptr && discard != top) {
        // Were the added card itself the discard, the seat would end with the hand it began with.
        wantsPile_ = true;
        plannedDiscard_ = discard;
    }
    MirrorSeat(seat);
    return wantsPile_;
}

Card* BotMind::PlannedDiscard(const CardList& hand, const CardList& pile, int rivalTotal) {
    Card* planned = plannedDiscard_;
    plannedDiscard_ = nullptr;
    if (planned != nullptr && std::find(hand.begin(), hand.end(), planned) != hand.end()) {
        return planned;
    }
    return Discard(pile, rivalTotal);
}

Card* BotMind::Discard(const CardList& pile, int rivalTotal) {
    Card* card = cpu_.ThrowCard(pile, rivalTotal);
    return card != nullptr ? card : cpu_.GetCardCloseGame();
}

Card* BotMind::NextLayOff(const Player& seat) {
    const std::size_t size = seat.handPlayer.size();
    // Read before the size is overwritten. A first call with 7 cards compares against 0 and gives
    // false; after a refusal it is still 7 and the next untried card follows; at 6 it gives true
    // and the tried list restarts.
    cardWentOver_ = layoffHandSize_ != 0 && size < layoffHandSize_;
    if (size != layoffHandSize_) {
        // A card went over (or the lay-off just began): every card may be tried again.
        layoffHandSize_ = size;
        triedLayoff_.clear();
    }
    for (Card* card : seat.GetListOfDeadwoodCards()) {
        if (std::find(triedLayoff_.begin(), triedLayoff_.end(), card) == triedLayoff_.end()) {
            triedLayoff_.push_back(card);
            return card;
        }
    }
    return nullptr;
}

void BotMind::EndLayOff() {
    triedLayoff_.clear();
    layoffHandSize_ = 0;
}

void BotMind::Reset() {
    cpu_.Reset();
    // Discard counts restart with a round, so a kept value could match and return the old answer.
    decidedTurn_ = -1;
    decidedTop_ = nullptr;
    plannedDiscard_ = nullptr;
}

Vec2 PointOnCard(const Card* card, const CardList& hand) {
    auto self = std::find(hand.begin(), hand.end(), card);
    const Vec2 centre = card->Object()->position.xy();
    // Probes left to right, so the leftmost uncovered point wins; the bound of 0.56 leaves room
    // for rounding in the repeated sum to still reach 0.55. A card not in the hand gets no cover
    // check.
    for (float dx = -0.55f; dx <= 0.56f; dx += 0.05f) {
        const Vec2 p{centre.x + dx, centre.y};
        if (!card->IntersectWith(p)) {
            continue;
        }
        bool covered = false;
        for (auto it = self == hand.end() ? hand.end() : self + 1; it != hand.end(); ++it) {
            if ((*it)->IntersectWith(p)) {
                covered = true;
                break;
            }
        }
        if (!covered) {
            return p;
        }
    }
    return centre;
}
