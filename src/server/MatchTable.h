#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cards/Card.h"
#include "hand/Player.h"
#include "protocol/ServerError.h"
#include "table/TableRules.h"

// The authoritative table of one online match, over all its rounds: the deck order, the stock,
// the discard pile and both hands, whose turn it is, the close and the lay-offs, the round
// points and the totals. Seats are 0 and 1. Every move is checked against the table and
// applied only when legal for that seat at that moment; a refused move changes nothing.
// Hands are evaluated with the game's own rules (Player), knock limit 5 and the six-card rule.
class MatchTable {
  public:
    enum class Phase { Playing, Closing, RoundOver, MatchOver };
    using CloseType = TableRules::CloseKind;  // knock 0, menosdiez 1, runcolor 2

    using Result = std::optional<ServerError>;  // nullopt: the move was applied

    struct CloseInfo {
        CloseType type = CloseType::knock;
        int closer = 0;
        // The card laid face down to close; empty when the closer held seven cards and the
        // top of the discard pile stands for the close card.
        std::string closeCard;
        // The closer's hand after the close, in the order the server evaluates it.
        std::vector<std::string> closerHand;
    };

    struct RoundResult {
        CloseType type = CloseType::knock;
        int closer = 0;
        std::array<int, 2> roundPoints{};
        std::array<int, 2> totals{};
        // Each hand as the round ends (the closer's with the cards laid off on it).
        std::array<std::vector<std::string>, 2> hands;
        // The winner when the match is over.
        std::optional<int> winner;
    };

    static constexpr int HandSize = TableRules::HANDSIZE;
    static constexpr int KnockLimit = TableRules::kOnlineCloseLimit;
    static constexpr int SixCardsLimit = TableRules::kOnlineSixCardsLimit;

    MatchTable();
    MatchTable(const MatchTable&) = delete;
    MatchTable& operator=(const MatchTable&) = delete;

    // Deals a round from `deckOrder` (every card of the online deck once): the non-dealer gets
    // positions 0-6, the dealer 7-13, position 14 goes face up on the discard pile and the
    // rest is the stock (position 15 drawn first). The non-dealer moves first. False, and
    // nothing changes, when the order is not a permutation of the deck.
    bool StartRound(const std::vector<std::string>& deckOrder, int dealerSeat);

    Result PickDeckCard(int seat, const std::string& cardId);
    Result PickTableCard(int seat, const std::string& cardId);
    Result PlayCard(int seat, const std::string& cardId);
    // The new order of a discard pile (ids bottom to top): the same cards, element 0 to stay
    // face up, the rest the stock, first drawn first.
    using PileShuffle = std::function<std::vector<std::string>(std::vector<std::string> pile)>;

    // `pile` is the discard pile as the player sees it, bottom to top. `shuffle` orders it; its
    // first card stays face up as the new discard pile and the others, in `newStock` order
    // (first drawn first), become the stock.
    Result Reshuffle(int seat, const std::vector<std::string>& pile, const PileShuffle& shuffle,
                     std::vector<std::string>& newStock);
    Result Close(int seat, int closeType, CloseInfo& info);
    Result Layoff(int seat, const std::string& cardId);
    // Signals; out of place they are ignored.
    void FinishClose(int seat);
    void FinishLayoff(int seat);
    void AcknowledgeRound(int seat);

    // The close's steps are done (closer's FinishClose, and after a knock the other player's
    // FinishLayoff).
    bool ReadyToScore() const;
    // Scores the round (call in Closing; forced steps count as done), adds the totals and
    // decides whether the match is over.
    RoundResult ScoreRound();
    bool BothAcknowledged() const { return acknowledged_[0] && acknowledged_[1]; }

    Phase CurrentPhase() const { return phase_; }
    int Turn() const { return turn_; }
    int Dealer() const { return dealer_; }
    int RoundNumber() const { return round_; }
    int Closer() const { return closer_; }
    int Total(int seat) const { return hands_[Index(seat)].totalPoints; }
    int Throws(int seat) const { return throws_[Index(seat)]; }
    std::vector<std::string> HandIds(int seat) const;
    int HandCount(int seat) const {
        return static_cast<int>(hands_[Index(seat)].handPlayer.size());
    }
    std::vector<std::string> StockIds() const { return Ids(stock_); }
    int StockCount() const { return static_cast<int>(stock_.size()); }
    // The card drawn next from the stock; empty when the stock is empty.
    std::string StockTop() const { return stock_.empty() ? std::string() : stock_.front()->CardID; }
    // Reshuffles of the discard pile in this round.
    int Reshuffles() const { return reshuffles_; }
    std::vector<std::string> PileIds() const { return Ids(pile_); }

    // The match winner by the totals after a round: over 100 loses, under -100 wins. When both
    // leave the range together the higher total over 100 loses, else the lower total under
    // -100 wins; an exact tie goes to the round's closer.
    static std::optional<int> DecideWinner(int closer, int closerTotal, int otherTotal);

  private:
    static std::size_t Index(int seat) { return seat == 1 ? 1 : 0; }
    static std::vector<std::string> Ids(const CardList& cards);
    Card* Find(const std::string& cardId) const;
    Result CheckTurn(int seat) const;
    bool FindCloseOrder(Player& hand, CloseType type);

    std::vector<std::unique_ptr<Card>> cards_;
    CardList all_;  // the cards of cards_, for looking them up by identity
    std::array<Player, 2> hands_;
    CardList stock_;  // index 0 is drawn next
    CardList pile_;   // back is the top
    Phase phase_ = Phase::RoundOver;
    int dealer_ = 0;
    int turn_ = 0;
    int round_ = 0;
    std::array<int, 2> throws_{};
    int reshuffles_ = 0;
    int closer_ = 0;
    CloseType closeType_ = CloseType::knock;
    bool finishClose_ = false;
    bool layoffDone_ = false;
    std::array<bool, 2> acknowledged_{};
};
