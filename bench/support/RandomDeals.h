#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "cards/DeckCatalog.h"
#include "platform/RandomSource.h"

// Random positions of the 48-card deck with two jokers for the computer player's benchmarks:
// seven cards in hand, a discard pile, the cards the opponent took from it and the next draw.
struct BenchDeal {
    CardList hand;
    CardList pile;  // top last
    CardList taken;
    Card* drawn = nullptr;
};

class RandomDeals {
  public:
    // `sizes(d)` gives the pile and taken sizes of deal number d.
    RandomDeals(int count, std::uint64_t seed,
                const std::function<std::pair<std::size_t, std::size_t>(int)>& sizes)
        : cards_(DeckCatalog::MakeCards(48, 2)) {
        SeededRandom random(seed);
        CardList deck;
        for (auto& card : cards_) {
            deck.push_back(card.get());
        }
        for (int d = 0; d < count; ++d) {
            for (std::size_t i = deck.size(); i > 1; --i) {
                std::swap(deck[i - 1],
                          deck[static_cast<std::size_t>(random.Range(0, static_cast<int>(i)))]);
            }
            const auto [pile, taken] = sizes(d);
            const auto at = [&deck](std::size_t i) {
                return deck.begin() + static_cast<std::ptrdiff_t>(i);
            };
            BenchDeal deal;
            deal.hand.assign(at(0), at(7));
            deal.pile.assign(at(7), at(7 + pile));
            deal.taken.assign(at(7 + pile), at(7 + pile + taken));
            deal.drawn = deck[7 + pile + taken];
            deals.push_back(deal);
        }
    }

    std::vector<BenchDeal> deals;

  private:
    std::vector<std::unique_ptr<Card>> cards_;
};
