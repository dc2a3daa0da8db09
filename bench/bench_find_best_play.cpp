// FindBestPlay on random hands: time and heap allocations per evaluation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "cards/Card.h"
#include "cards/DeckCatalog.h"
#include "hand/Player.h"

#include "support/AllocationCounter.h"

namespace {

constexpr int kHands = 4096;

// Random hands of `size` cards from the 48-card deck; with `jokers` the two jokers 1J and 2J
// are in every hand.
std::vector<CardList> MakeHands(const std::vector<std::unique_ptr<Card>>& deck, int size,
                                bool jokers) {
    // The lists borrow pointers from the deck, so the deck must outlive every hand built here.
    // Splitting off the jokers keeps a shuffle from dealing them by chance.
    std::vector<Card*> naturals;
    std::vector<Card*> jokerCards;
    for (const auto& card : deck) {
        (card->IsJoker() ? jokerCards : naturals).push_back(card.get());
    }
    // A fixed seed repeats the same hands on each run with the same standard library, so timings
    // can be compared.
    std::mt19937_64 rng(20261223);
    std::vector<CardList> hands;
    for (int i = 0; i < kHands; ++i) {
        std::shuffle(naturals.begin(), naturals.end(), rng);
        CardList hand;
        // With jokers, a size of 7 means 5 naturals plus the two jokers, so size must be at least
        // 2 and the deck must hold exactly two jokers for the hand to come out at that size.
        const int natural = jokers ? size - 2 : size;
        hand.assign(naturals.begin(), naturals.begin() + natural);
        if (jokers) {
            hand.insert(hand.end(), jokerCards.begin(), jokerCards.end());
            // The jokers were appended last; this second shuffle spreads them through the hand so
            // the evaluation does not always meet them at the end.
            std::shuffle(hand.begin(), hand.end(), rng);
        }
        hands.push_back(hand);
    }
    return hands;
}

void BM_FindBestPlay(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const bool jokers = state.range(1) != 0;
    const auto deck = DeckCatalog::MakeCards(48, jokers ? 2 : 0);
    const std::vector<CardList> hands = MakeHands(deck, size, jokers);

    Player player;
    player.CloseLimitNumber = 5;
    player.SixCardsLimit = 1;
    // Warm up: let every buffer reach its working size.
    for (const CardList& hand : hands) {
        player.handPlayer = hand;
        player.FindBestPlay();
    }

    std::size_t next = 0;
    long long groups = 0;
    long long plays = 0;
    // Read after the warm-up pass, so the growth of the buffers there stays out of the
    // per-evaluation figure.
    const long long allocationsBefore = gAllocations.load();
    for (auto _ : state) {
        const CardList& hand = hands[next];
        next = (next + 1) % hands.size();
        player.handPlayer.assign(hand.begin(), hand.end());
        player.FindBestPlay();
        benchmark::DoNotOptimize(player.bestPlayCards.deadwood);
        groups += static_cast<long long>(player.multiList.size());
        plays += static_cast<long long>(player.playCards.size());
    }
    // The iteration count is final only after the loop, so the running totals become averages
    // here.
    const double evaluations = static_cast<double>(state.iterations());
    state.counters["allocs_per_eval"] =
        static_cast<double>(gAllocations.load() - allocationsBefore) / evaluations;
    state.counters["groups"] = static_cast<double>(groups) / evaluations;
    state.counters["plays"] = static_cast<double>(plays) / evaluations;
}

BENCHMARK(BM_FindBestPlay)
    ->ArgNames({"cards", "jokers"})
    ->Args({7, 0})
    ->Args({8, 0})
    ->Args({7, 2})
    ->Args({8, 2});

}  // namespace

BENCHMARK_MAIN();
