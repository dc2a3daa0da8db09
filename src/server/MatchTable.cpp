/*
 * Holds the rules side of an online match and checks each request before applying it. StartRound
 * deals and opens Playing; there a turn is a draw from stock or pile followed by PlayCard, which
 * passes the turn, while Close moves on to Closing. After a knock the other seat may use Layoff,
 * and the finish signals make ReadyToScore true. ScoreRound then adds the points and leaves the
 * table in RoundOver, where acknowledgements are collected, or in MatchOver. Cards are raw
 * pointers moved between the hands, stock and pile, while cards_ owns them.
 */
#include "server/MatchTable.h"

#include <algorithm>
#include <set>

#include "cards/CardLookup.h"
#include "cards/DeckCatalog.h"
#include "shuffle/DeckShuffler.h"
#include "table/MatchRules.h"

namespace {

// Bound on the orders tried when a close depends on the order of equal cards.
constexpr int kMaxCloseOrders = 5040;

// Compares pointers, so it removes that exact card and not another of equal value. A missing card
// leaves the list unchanged and gives false.
bool Remove(CardList& list, const Card* card) {
    auto it = std::find(list.begin(), list.end(), card);
    if (it == list.end()) {
        return false;
    }
    list.erase(it);
    return true;
}

}  // namespace

MatchTable::MatchTable()
    : cards_(DeckCatalog::MakeCards(DeckShuffler::DeckSize, DeckShuffler::TypeJoker)) {
    // all_ points into cards_, so cards_ must not change after this. Copying the table is
    // disabled, as a copy could not share these owners.
    for (const auto& card : cards_) {
        all_.push_back(card.get());
    }
    for (Player& hand : hands_) {
        TableRules::Online().Apply(hand);
    }
}

std::vector<std::string> MatchTable::Ids(const CardList& cards) {
    std::vector<std::string> ids;
    ids.reserve(cards.size());
    for (const Card* card : cards) {
        ids.push_back(card->CardID);
    }
    return ids;
}

std::vector<std::string> MatchTable::HandIds(int seat) const {
    return Ids(hands_[Index(seat)].handPlayer);
}

Card* MatchTable::Find(const std::string& cardId) const {
    return CardLookup::ById(all_, cardId);
}

// The whole order is checked before a member changes, so a refused deal leaves the running round
// intact. The phase is not consulted, so the caller decides when a new round may begin.
bool MatchTable::StartRound(const std::vector<std::string>& deckOrder, int dealerSeat) {
    if (deckOrder.size() != cards_.size()) {
        return false;
    }
    CardList order;
    std::set<const Card*> seen;
    for (const std::string& id : deckOrder) {
        Card* card = Find(id);
        // The insert fails on a repeated card. With the length already equal to the deck's, known
        // and distinct ids make a full permutation.
        if (card == nullptr || !seen.insert(card).second) {
            return false;
        }
        order.push_back(card);
    }
    // Index maps 1 to 1 and any other number to 0, so the seat is always a valid array position.
    dealer_ = static_cast<int>(Index(dealerSeat));
    const int nonDealer = 1 - dealer_;
    for (Player& hand : hands_) {
        hand.Reset();
    }
    auto& first = hands_[static_cast<std::size_t>(nonDealer)].handPlayer;
    auto& second = hands_[static_cast<std::size_t>(dealer_)].handPlayer;
    first.assign(order.begin(), order.begin() + HandSize);
    second.assign(order.begin() + HandSize, order.begin() + 2 * HandSize);
    pile_.assign(order.begin() + 2 * HandSize, order.begin() + 2 * HandSize + 1);
    stock_.assign(order.begin() + 2 * HandSize + 1, order.end());
    for (Player& hand : hands_) {
        hand.FindBestPlay();
    }
    turn_ = nonDealer;
    throws_ = {0, 0};
    reshuffles_ = 0;
    finishClose_ = false;
    layoffDone_ = false;
    acknowledged_ = {false, false};
    ++round_;
    phase_ = Phase::Playing;
    return true;
}

// The phase is tested first, so a move outside Playing gives WrongPhase even when the seat is also
// wrong.
MatchTable::Result MatchTable::CheckTurn(int seat) const {
    if (phase_ != Phase::Playing) {
        return ServerError::WrongPhase;
    }
    if (seat != turn_) {
        return ServerError::NotYourTurn;
    }
    return std::nullopt;
}

MatchTable::Result MatchTable::PickDeckCard(int seat, const std::string& cardId) {
    // A Result that holds a value is an error, so this branch is the refusal and std::nullopt
    // means go on.
    if (Result error = CheckTurn(seat)) {
        return error;
    }
    Player& hand = hands_[Index(seat)];
    if (!TableRules::MayDraw(hand)) {
        return ServerError::WrongHandSize;
    }
    Card* card = Find(cardId);
    if (!TableRules::MayDrawFromStock(hand, stock_, card)) {
        return ServerError::CardNotThere;
    }
    // Index 0 is the next card. The turn stays with this seat, which still has to discard or
    // close.
    stock_.erase(stock_.begin());
    hand.handPlayer.push_back(card);
    hand.FindBestPlay();
    return std::nullopt;
}

MatchTable::Result MatchTable::PickTableCard(int seat, const std::string& cardId) {
    if (Result error = CheckTurn(seat)) {
        return error;
    }
    Player& hand = hands_[Index(seat)];
    if (!TableRules::MayDraw(hand)) {
        return ServerError::WrongHandSize;
    }
    Card* card = Find(cardId);
    if (!TableRules::MayTakePile(hand, pile_, card)) {
        return ServerError::CardNotThere;
    }
    // The top of the pile is its back, unlike the stock, which is drawn from the front.
    pile_.pop_back();
    hand.handPlayer.push_back(card);
    hand.FindBestPlay();
    return std::nullopt;
}

MatchTable::Result MatchTable::PlayCard(int seat, const std::string& cardId) {
    if (Result error = CheckTurn(seat)) {
        return error;
    }
    Player& hand = hands_[Index(seat)];
    // Requires one card more than a full hand, so a player cannot discard before drawing.
    if (static_cast<int>(hand.handPlayer.size()) != HandSize + 1) {
        return ServerError::WrongHandSize;
    }
    Card* card = Find(cardId);
    if (!TableRules::MayDiscard(hand, card)) {
        return ServerError::CardNotThere;
    }
    Remove(hand.handPlayer, card);
    pile_.push_back(card);
    hand.FindBestPlay();
    // Close passes these counts to TableRules::CloseOpen, so each discard has to be counted for
    // its own seat.
    ++throws_[Index(seat)];
    turn_ = 1 - turn_;
    return std::nullopt;
}

MatchTable::Result MatchTable::Reshuffle(int seat, const std::vector<std::string>& pile,
                                         const PileShuffle& shuffle,
                                         std::vector<std::string>& newStock) {
    if (Result error = CheckTurn(seat)) {
        return error;
    }
    if (!TableRules::MayDraw(hands_[Index(seat)])) {
        return ServerError::WrongHandSize;
    }
    // Two cards are the minimum: one stays face up and at least one refills the stock. The
    // player's view must match the pile in order as well as in content.
    if (!stock_.empty() || pile_.size() < 2 || pile != Ids(pile_)) {
        return ServerError::ReshuffleNotAllowed;
    }
    // The result of the callback is checked before use; the pile, stock and newStock change only
    // after the checks pass.
    const std::vector<std::string> order = shuffle(Ids(pile_));
    CardList cards;
    for (const std::string& id : order) {
        Card* card = Find(id);
        if (card == nullptr || std::find(pile_.begin(), pile_.end(), card) == pile_.end() ||
            std::find(cards.begin(), cards.end(), card) != cards.end()) {
            return ServerError::ReshuffleNotAllowed;
        }
        cards.push_back(card);
    }
    // The loop proved the cards distinct and from the pile, so an equal count means none was lost.
    if (cards.size() != pile_.size()) {
        return ServerError::ReshuffleNotAllowed;
    }
    ++reshuffles_;
    // With a new order c, a, b, card c stays face up and the stock is a, b with a drawn first. The
    // turn does not change, so the same seat can now draw.
    pile_.assign(cards.begin(), cards.begin() + 1);
    stock_.assign(cards.begin() + 1, cards.end());
    newStock = Ids(stock_);
    return std::nullopt;
}

// The hand's evaluation, and so whether a close is allowed, can depend on the order of cards
// of equal Value (the evaluation copy keeps their hand order). The player's device orders its
// hand for display, so a close it offers is accepted when some order of equal cards allows it;
// that order is then kept for the rest of the round and sent to both devices.
bool MatchTable::FindCloseOrder(Player& hand, CloseType type) {
    // The order the hand already has is tried first, so most of the work below is skipped when it
    // allows the close.
    hand.FindBestPlay();
    if (TableRules::ClosesWith(hand, type)) {
        return true;
    }
    const CardList original = hand.handPlayer;
    CardList sorted = original;
    // Brings equal Values side by side, so each group can be permuted in place without moving
    // other cards.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Card* a, const Card* b) { return a->Value < b->Value; });
    std::vector<std::pair<std::size_t, std::size_t>> blocks;  // [begin, end) of equal Values
    // Values 3, 3, 5, 7, 7 give the blocks [0, 2) and [3, 5); the single 5 needs none. That makes
    // 2 x 2 = 4 orders to try.
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i + 1;
        while (j < sorted.size() && sorted[j]->Value == sorted[i]->Value) {
            ++j;
        }
        if (j - i > 1) {
            blocks.emplace_back(i, j);
            // Sorts the block by pointer, the comparison std::next_permutation uses below.
            // Starting from its lowest order is what lets the search reach all the others.
            std::sort(sorted.begin() + static_cast<std::ptrdiff_t>(i),
                      sorted.begin() + static_cast<std::ptrdiff_t>(j));
        }
        i = j;
    }
    for (int tried = 0; !blocks.empty() && tried < kMaxCloseOrders; ++tried) {
        hand.handPlayer = sorted;
        hand.FindBestPlay();
        if (TableRules::ClosesWith(hand, type)) {
            return true;
        }
        // Next order: advance the blocks like an odometer.
        std::size_t b = 0;
        for (; b < blocks.size(); ++b) {
            auto first = sorted.begin() + static_cast<std::ptrdiff_t>(blocks[b].first);
            auto last = sorted.begin() + static_cast<std::ptrdiff_t>(blocks[b].second);
            // A false return means the block has wrapped to its lowest order, so the loop carries
            // on to the next block. With two pairs, the first swaps, then wraps while the second
            // swaps, then swaps again; after that both wrap and the search ends.
            if (std::next_permutation(first, last)) {
                break;
            }
        }
        if (b == blocks.size()) {
            break;
        }
    }
    // No order worked, so the hand gets its old order back and is evaluated again to match it.
    hand.handPlayer = original;
    hand.FindBestPlay();
    return false;
}

MatchTable::Result MatchTable::Close(int seat, int closeType, CloseInfo& info) {
    if (Result error = CheckTurn(seat)) {
        return error;
    }
    // The range check has to come before the cast to CloseType below, since the number is passed
    // in by the caller.
    if (closeType < 0 || closeType > 2 || !TableRules::CloseOpen(throws_[0], throws_[1])) {
        return ServerError::CloseNotAllowed;
    }
    Player& hand = hands_[Index(seat)];
    // Taken before a card is removed, because it decides below whether there is a close card at
    // all.
    const auto size = static_cast<int>(hand.handPlayer.size());
    if (size != HandSize && size != HandSize + 1) {
        return ServerError::WrongHandSize;
    }
    const auto type = static_cast<CloseType>(closeType);
    if (!FindCloseOrder(hand, type)) {
        return ServerError::CloseNotAllowed;
    }
    // Clears what the caller passed in, so closeCard stays empty when the close is made with seven
    // cards.
    info = CloseInfo{};
    if (size == HandSize + 1) {
        Card* closeCard = hand.GetCardCloseGame();
        if (closeCard == nullptr) {
            hand.FindBestPlay();
            return ServerError::CloseNotAllowed;
        }
        Remove(hand.handPlayer, closeCard);
        pile_.push_back(closeCard);
        // The evaluation included the card just removed, so it is done again for the seven that
        // remain.
        hand.FindBestPlay();
        info.closeCard = closeCard->CardID;
    }
    closer_ = static_cast<int>(Index(seat));
    closeType_ = type;
    finishClose_ = false;
    // Only a knock lets the other seat lay cards off. For the other types the step counts as done,
    // and ReadyToScore waits just for FinishClose.
    layoffDone_ = type != CloseType::knock;
    phase_ = Phase::Closing;
    info.type = type;
    info.closer = closer_;
    info.closerHand = Ids(hand.handPlayer);
    return std::nullopt;
}

MatchTable::Result MatchTable::Layoff(int seat, const std::string& cardId) {
    // Once FinishLayoff has been received, further cards are refused even though the phase is
    // still Closing.
    if (phase_ != Phase::Closing || closeType_ != CloseType::knock || layoffDone_) {
        return ServerError::WrongPhase;
    }
    if (static_cast<int>(Index(seat)) == closer_) {
        return ServerError::NotYourTurn;
    }
    Player& layer = hands_[Index(seat)];
    Card* card = Find(cardId);
    if (card == nullptr || std::find(layer.handPlayer.begin(), layer.handPlayer.end(), card) ==
                               layer.handPlayer.end()) {
        return ServerError::CardNotThere;
    }
    Player& closer = hands_[static_cast<std::size_t>(closer_)];
    // Which of the layer's cards are melded can depend on the order of equal cards on the
    // layer's device, so any card of the hand may be offered.
    if (!TableRules::MayLayOff(layer.handPlayer, closer, card)) {
        return ServerError::LayoffNotAllowed;
    }
    // The closer's hand is not evaluated again this round: its melds keep the laid-off card.
    Remove(layer.handPlayer, card);
    // The closer's hand can grow beyond HandSize here, and ScoreRound returns it with these cards
    // included.
    closer.handPlayer.push_back(card);
    return std::nullopt;
}

void MatchTable::FinishClose(int seat) {
    // Only the closer's signal counts here, while FinishLayoff takes only the other seat's.
    if (phase_ == Phase::Closing && static_cast<int>(Index(seat)) == closer_) {
        finishClose_ = true;
    }
}

void MatchTable::FinishLayoff(int seat) {
    if (phase_ == Phase::Closing && static_cast<int>(Index(seat)) != closer_) {
        layoffDone_ = true;
    }
}

void MatchTable::AcknowledgeRound(int seat) {
    // An acknowledgement before scoring or after the match is over has no effect.
    if (phase_ == Phase::RoundOver) {
        acknowledged_[Index(seat)] = true;
    }
}

bool MatchTable::ReadyToScore() const {
    // The two signals may arrive in either order.
    return phase_ == Phase::Closing && finishClose_ && layoffDone_;
}

// Exactly 100 or -100 is still inside the range, so the match goes on. With the closer at 110 and
// the other at 120, the closer wins; at 105 each, the closer wins as well.
std::optional<int> MatchTable::DecideWinner(int closer, int closerTotal, int otherTotal) {
    const int other = 1 - closer;
    const bool closerOver = closerTotal > 100;
    const bool otherOver = otherTotal > 100;
    if (closerOver && otherOver) {
        return closerTotal > otherTotal ? other : closer;
    }
    if (closerOver) {
        return other;
    }
    if (otherOver) {
        return closer;
    }
    const bool closerUnder = closerTotal < -100;
    const bool otherUnder = otherTotal < -100;
    // With the closer at -110 and the other at -130, the other seat wins for the lower total;
    // equal totals go to the closer.
    if (closerUnder && otherUnder) {
        return otherTotal < closerTotal ? other : closer;
    }
    if (closerUnder) {
        return closer;
    }
    if (otherUnder) {
        return other;
    }
    return std::nullopt;
}

MatchTable::RoundResult MatchTable::ScoreRound() {
    RoundResult result;
    // In another phase the default result is returned and no total changes, so a second call
    // cannot add the same round twice.
    if (phase_ != Phase::Closing) {
        return result;
    }
    const auto closer = static_cast<std::size_t>(closer_);
    const std::size_t other = 1 - closer;
    Player& closerHand = hands_[closer];
    Player& otherHand = hands_[other];
    // Lay-offs took cards from this hand without evaluating it, so its deadwood would be out of
    // date. The closer's hand keeps its evaluation from the close.
    otherHand.FindBestPlay();
    const int jokers = static_cast<int>(closerHand.FindJokersInHand().size());
    const auto points = MatchRules::RoundPoints(closeType_, jokers, closerHand.GetDeadwood(),
                                                otherHand.GetDeadwood());
    // The pair is ordered closer first, then the other player, and not by seat number.
    closerHand.roundPoints = points.first;
    otherHand.roundPoints = points.second;
    for (Player& hand : hands_) {
        // Round points are replaced each round, while the totals add up and decide the winner
        // below.
        hand.totalPoints += hand.roundPoints;
    }
    result.type = closeType_;
    result.closer = closer_;
    for (std::size_t s = 0; s < 2; ++s) {
        result.roundPoints[s] = hands_[s].roundPoints;
        result.totals[s] = hands_[s].totalPoints;
        result.hands[s] = Ids(hands_[s].handPlayer);
    }
    result.winner = DecideWinner(closer_, closerHand.totalPoints, otherHand.totalPoints);
    // Tests whether a winner is present, not its value, so a win for seat 0 also ends the match.
    phase_ = result.winner ? Phase::MatchOver : Phase::RoundOver;
    // Cleared for the round just scored, so BothAcknowledged needs a new signal from both seats.
    acknowledged_ = {false, false};
    return result;
}
