#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/RandomSource.h"

// The server's deck orders: the online match's 48 cards and two jokers, shuffled with
// Fisher-Yates over the given source.
class DeckShuffler {
  public:
    static constexpr int DeckSize = 48;
    static constexpr int TypeJoker = 2;

    // CardIDs of the online deck in build order (50 identifiers).
    static const std::vector<std::string>& OnlineDeckIds();
    // A new uniformly shuffled order of the online deck.
    static std::vector<std::string> ShuffledOrder(RandomSource& random);

    // Fisher-Yates: every permutation equally likely when the source is uniform.
    template <typename T>
    static void Shuffle(std::vector<T>& items, RandomSource& random) {
        for (int i = static_cast<int>(items.size()) - 1; i > 0; --i) {
            const int j = random.Range(0, i + 1);
            std::swap(items[static_cast<std::size_t>(i)], items[static_cast<std::size_t>(j)]);
        }
    }
};
