#pragma once

#include <array>
#include <memory>
#include <vector>

#include "cards/Card.h"
#include "hand/Player.h"

// The strongest level. It decides from what a player at the table may know: its own hand, the
// discard pile as it has seen it grow, the cards the opponent took from it, the match totals and
// the rules. Every choice is a one-step look-ahead over the cards it has not seen, each weighted
// by how likely it is to come from the stock rather than to sit in the opponent's hand.
//
// Unlike the other levels it remembers the round: the cards it has held, what the opponent threw
// and which of its own discards the opponent let pass. NewRound() forgets them.
class MaestroAI {
  public:
    // Largest deck: 48 cards and two jokers.
    static constexpr int kMaxCards = 50;

    MaestroAI();

    // The deck of the match: 40 or 48 cards, joker scheme 0, 1 or 2. Until called, 48 and 2.
    void SetDeck(int deckSize, int typeJoker);
    void NewRound();
    // Whether the opponent's taken cards come in a list that is never emptied between rounds,
    // as the computer player's is (the default), rather than one that starts empty each round.
    void SetTakenListSpansRounds(bool spans) { takenSpansRounds_ = spans; }

    // `self` is the seven-card hand, just evaluated; `top` the top of the pile.
    bool IsValidCard(const Player& self, const Card* top, const CardList& usedCards,
                     const CardList& takenByOpponent);
    // `self` is the eight-card hand, just evaluated.
    Card* ThrowCard(const Player& self, const CardList& usedCards, const CardList& takenByOpponent,
                    int opponentPoints);
    // Whether to close now, given that the evaluation of `self` allows a close.
    bool WantsToClose(const Player& self);

  private:
    using Codes = std::vector<int>;

    // What an evaluated hand may do.
    struct Outlook {
        int deadwood = 0;
        int numCards = 0;
        bool knock = false;
        bool menosDiez = false;
        bool runColor = false;
        int jokers = 0;
        bool CanClose() const { return knock || menosDiez || runColor; }
    };

    int CodeOf(const Card* card) const;
    Outlook Evaluate(const Codes& hand);
    static Outlook OutlookOf(const Player& hand);
    double CloseValue(const Outlook& o) const;
    double HandValue(const Outlook& o) const;
    // Expected value of the seven cards `hand` once one more card is drawn from the stock.
    double DrawValue(Codes hand);

    void Observe(const Player& self, const CardList& usedCards, const CardList& takenByOpponent);
    // Marks the cards of `takenByOpponent` that it took in this round and has not thrown.
    void NoteTakenThisRound(const CardList& takenByOpponent, std::size_t pileSize);
    void EstimateUnseen();
    double OpponentThreat() const;
    // Probability that the opponent would make a meld with this discard.
    double Danger(int code) const;
    bool Related(int a, int b, int maxGap) const;
    int SuitOf(int code) const { return code / ranks_; }
    int ValueOf(int code) const { return code % ranks_ + 1; }

    // Best discard of the eight evaluated cards of `self`, with its value.
    struct Plan {
        Card* card = nullptr;
        double value = 0.0;
    };
    Plan ChooseDiscard(const Player& self);

    int deckSize_ = 48;
    int typeJoker_ = 2;
    int ranks_ = 12;
    int cardCount_ = 50;
    // One card object per card of the deck, to evaluate hands that are only imagined.
    std::shared_ptr<const std::vector<std::unique_ptr<Card>>> universe_;
    std::array<bool, kMaxCards> joker_{};
    Player scratch_;

    // What this round has shown.
    std::array<bool, kMaxCards> held_{};
    std::array<bool, kMaxCards> opponentThrew_{};
    std::array<bool, kMaxCards> opponentRefused_{};
    int lastThrow_ = -1;
    bool takenSpansRounds_ = true;
    bool roundStart_ = true;
    // Entries of the taken list, by card, left from earlier rounds.
    std::array<int, kMaxCards> stale_{};
    int opponentTurns_ = 0;
    int opponentTotal_ = 0;
    // The pile and the opponent's taken cards at the last decision.
    CardList lastPile_;
    CardList lastTaken_;

    // The state of the last observation.
    bool observed_ = false;
    std::array<bool, kMaxCards> mine_{};
    std::array<bool, kMaxCards> inPile_{};
    std::array<bool, kMaxCards> opponentHolds_{};
    int opponentKnown_ = 0;
    std::array<double, kMaxCards> pOpponent_{};
    std::array<double, kMaxCards> pDraw_{};
};
