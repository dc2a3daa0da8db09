#pragma once

#include <cstddef>
#include <vector>

#include "cpu/CpuPlayer.h"
#include "platform/Vec.h"

class RandomSource;

// What both automatic players decide from what their seat sees, at whichever table they sit:
// a computer player of the chosen level mirrors the seat's hand and takes the decisions.
class BotMind {
  public:
    BotMind(RandomSource& random, int level, int closeLimit, int sixCards);

    // Copies the seat's hand and evaluates it; the decisions read the last copy.
    void MirrorHand(const CardList& hand);
    // Copies the seat's hand and its points and evaluates them.
    void MirrorSeat(const Player& seat);

    // Whether to take the top of the discard pile rather than draw from the stock: when that
    // card lets the computer player close (and both sides have discarded, so a close is
    // allowed) or melds more cards. Decided once a turn, the turn told by the seat's discards;
    // later calls in the same turn give the same answer.
    bool WantsPile(const CardList& hand, const CardList& pile, int ownDiscards, int rivalDiscards);

    // Like WantsPile, with the seat's points mirrored, but decided again when the pile's card
    // changes within the turn (a refill of the stock turns up a new one). A card that melds more
    // is wanted only when the discard chosen with it in hand is another card; that discard becomes
    // the plan PlannedDiscard follows.
    bool WantsPileWithPlan(const Player& seat, const CardList& pile, int ownDiscards,
                           int rivalDiscards, int rivalTotal);
    // The discard planned with the pile's card while it is still in the hand (used once), else
    // Discard.
    Card* PlannedDiscard(const CardList& hand, const CardList& pile, int rivalTotal);

    // The card to discard from eight: the computer player's choice, else the close card; none
    // when neither.
    Card* Discard(const CardList& pile, int rivalTotal);

    // The next deadwood card of the seat's hand to try laying off. Each card is tried once
    // until one goes over; none when all have been tried.
    Card* NextLayOff(const Player& seat);
    // Whether the last NextLayOff found the hand smaller than the call before.
    bool CardWentOver() const { return cardWentOver_; }
    // The lay-off is over: the next one tries every card again.
    void EndLayOff();

    // A new round or match: the computer player's knowledge and the turn's decision go.
    void Reset();

    CpuPlayer& Cpu() { return cpu_; }
    const CpuPlayer& Cpu() const { return cpu_; }

  private:
    // Adds the pile's top to the mirrored hand and evaluates it; whether it melds more cards.
    bool AddPileCard(Card* top);

    CpuPlayer cpu_;
    // The turn (and for WantsPileWithPlan the pile's card) the take was decided for.
    int decidedTurn_ = -1;
    const Card* decidedTop_ = nullptr;
    bool wantsPile_ = false;
    Card* plannedDiscard_ = nullptr;
    std::vector<const Card*> triedLayoff_;
    std::size_t layoffHandSize_ = 0;
    bool cardWentOver_ = false;
};

// A point inside the card's hit area that no card after it in the hand (drawn above it) covers;
// the card's centre when there is none.
Vec2 PointOnCard(const Card* card, const CardList& hand);
