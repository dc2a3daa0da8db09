#pragma once

#include <utility>

#include "server/GameServer.h"
#include "shuffle/DeckShuffler.h"

// Decks shuffled straight from a random source, with no seed behind them, so a test can script
// the source to deal chosen hands. The seeds only count the rounds: their commitments say
// nothing of these decks.
class RandomDecks final : public DeckSource {
  public:
    explicit RandomDecks(RandomSource& random) : random_(random) {}

    DeckSeed::Bytes NewSeed(RandomSource&) override {
        DeckSeed::Bytes seed{};
        seed[0] = static_cast<std::uint8_t>(++rounds_);
        return seed;
    }
    std::vector<std::string> DealOrder(const DeckSeed::Bytes&) override {
        return DeckShuffler::ShuffledOrder(random_);
    }
    std::vector<std::string> ReshuffleOrder(const DeckSeed::Bytes&, int,
                                            std::vector<std::string> pile) override {
        DeckShuffler::Shuffle(pile, random_);
        return pile;
    }

  private:
    RandomSource& random_;
    int rounds_ = 0;
};
