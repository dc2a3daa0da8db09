/*
 * Records what this seat saw of one round and later replays the deck from the revealed seed to
 * test that record. Begin opens the record, the event methods append to it as things happen on the
 * table, and Finish closes it and runs Replay. Replay walks through the seed's deal and the events
 * side by side and returns the first disagreement as text. Draws are matched to the stock by their
 * place in the sequence, so events must be added in the order they happened.
 */
#include "online/DeckCheck.h"

#include <algorithm>
#include <cstddef>

#include "shuffle/DeckSeed.h"

namespace {

// The three positions depend on each other: two hands of 7 fill 0 to 13, so the discard stands at
// 14 and the stock begins at 15.
constexpr std::size_t kHand = 7;
constexpr std::size_t kFirstDiscard = 14;
constexpr std::size_t kFirstStock = 15;

// Takes `card` out of `cards`; false when it is not there.
bool TakeOut(std::vector<std::string>& cards, const std::string& card) {
    auto it = std::find(cards.begin(), cards.end(), card);
    if (it == cards.end()) {
        return false;
    }
    // One copy goes per call, so a card held once cannot be taken out twice.
    cards.erase(it);
    return true;
}

std::vector<std::string> Sorted(std::vector<std::string> cards) {
    std::sort(cards.begin(), cards.end());
    return cards;
}

}  // namespace

void DeckCheck::Begin(std::string commitment, bool dealer, std::vector<std::string> ownHand,
                      std::string firstDiscard) {
    active_ = true;
    commitment_ = std::move(commitment);
    dealer_ = dealer;
    ownHand_ = std::move(ownHand);
    firstDiscard_ = std::move(firstDiscard);
    events_.clear();
}

void DeckCheck::Add(Event event) {
    // Events outside a record are dropped, so the caller need not ask Active() first.
    if (active_) {
        events_.push_back(std::move(event));
    }
}

void DeckCheck::OwnDraw(const std::string& card) {
    Add({Kind::OwnDraw, card, {}, 0});
}

void DeckCheck::RivalDraw() {
    Add({Kind::RivalDraw, {}, {}, 0});
}

void DeckCheck::RivalTake(const std::string& card) {
    Add({Kind::RivalTake, card, {}, 0});
}

void DeckCheck::RivalDiscard(const std::string& card) {
    Add({Kind::RivalDiscard, card, {}, 0});
}

void DeckCheck::OwnLayoff(const std::string& card) {
    Add({Kind::OwnLayoff, card, {}, 0});
}

void DeckCheck::RivalLayoff(const std::string& card) {
    Add({Kind::RivalLayoff, card, {}, 0});
}

void DeckCheck::Reshuffle(std::vector<std::string> pile, std::string faceUp, int stockCount) {
    Add({Kind::Shuffle, std::move(faceUp), std::move(pile), stockCount});
}

std::string DeckCheck::Finish(const std::string& seedHex,
                              const std::vector<std::string>& rivalHand) {
    if (!active_) {
        return "no round was recorded";
    }
    // The record ends whatever the outcome: a second Finish reports that no round was recorded.
    active_ = false;
    std::string result = Replay(seedHex, rivalHand);
    events_.clear();
    return result;
}

std::string DeckCheck::Replay(const std::string& seedHex,
                              const std::vector<std::string>& rivalHand) const {
    const auto seed = DeckSeed::FromHex(seedHex);
    if (!seed) {
        return "the seed is not 64 hex digits";
    }
    const auto commitment = DeckSeed::FromHex(commitment_);
    if (!commitment || !DeckSeed::Matches(*seed, *commitment)) {
        return "the seed does not give the commitment";
    }
    const std::vector<std::string> order = DeckSeed::DealOrder(*seed);
    // More than 15 cards are needed, which makes the indexes 0 to 14 used below valid and leaves
    // at least one card for the stock.
    if (order.size() <= kFirstStock) {
        return "the deal is too short";
    }
    // The non-dealer holds positions 0-6, the dealer 7-13.
    const auto own = order.begin() + (dealer_ ? kHand : 0);
    const auto rival = order.begin() + (dealer_ ? 0 : kHand);
    if (Sorted({own, own + kHand}) != Sorted(ownHand_)) {
        return "the own hand was not dealt from the seed";
    }
    if (order[kFirstDiscard] != firstDiscard_) {
        return "the first discard " + firstDiscard_ + " is not the seed's " + order[kFirstDiscard];
    }
    std::vector<std::string> rivalCards(rival, rival + kHand);
    std::vector<std::string> stock(order.begin() + kFirstStock, order.end());
    // Counts the cards drawn from the current stock by either side. After three draws it is 3, and
    // stock[3] is the next card.
    std::size_t next = 0;
    int reshuffles = 0;
    for (const Event& e : events_) {
        switch (e.kind) {
            case Kind::OwnDraw:
            case Kind::RivalDraw:
                if (next >= stock.size()) {
                    return "a draw from an empty stock";
                }
                if (e.kind == Kind::RivalDraw) {
                    rivalCards.push_back(stock[next]);
                } else if (stock[next] != e.card) {
                    return "drew " + e.card + " where the seed has " + stock[next];
                }
                ++next;
                break;
            case Kind::RivalTake:
            case Kind::OwnLayoff:
                // Both events put a known card into the opponent's cards: one taken from the pile,
                // or one this seat laid on its melds.
                rivalCards.push_back(e.card);
                break;
            case Kind::RivalDiscard:
            case Kind::RivalLayoff:
                if (!TakeOut(rivalCards, e.card)) {
                    return "the opponent played " + e.card + ", which the seed did not give it";
                }
                break;
            case Kind::Shuffle: {
                // A refill is accepted only once the whole stock was drawn; the new stock then
                // starts again at position 0.
                if (next != stock.size()) {
                    return "a reshuffle with cards left in the stock";
                }
                ++reshuffles;
                std::vector<std::string> pile = DeckSeed::ReshuffleOrder(*seed, reshuffles, e.pile);
                // The front of the order is the card left face up and the rest is the new stock,
                // so a pile of 10 must give a count of 9.
                if (pile.empty() || pile.front() != e.card) {
                    return "reshuffle " + std::to_string(reshuffles) + " left " + e.card +
                           " face up where the seed has " + (pile.empty() ? "none" : pile.front());
                }
                if (static_cast<int>(pile.size()) - 1 != e.count) {
                    return "reshuffle " + std::to_string(reshuffles) + " gave " +
                           std::to_string(e.count) + " cards to the stock, not " +
                           std::to_string(pile.size() - 1);
                }
                stock.assign(pile.begin() + 1, pile.end());
                next = 0;
                break;
            }
        }
    }
    // The revealed hand is what the seed gave the opponent, less a close card laid face down.
    std::vector<std::string> left = rivalCards;
    for (const std::string& card : rivalHand) {
        if (!TakeOut(left, card)) {
            return "the opponent's hand holds " + card + ", which the seed did not give it";
        }
    }
    // Eight cards with seven revealed leave one, the close card; two or more left over are a
    // disagreement.
    if (left.size() > 1) {
        return "the opponent's hand lacks " + std::to_string(left.size()) + " cards";
    }
    return "";
}
