// Decision time of the Maestro level on random deals of the 48-card deck with two jokers: each
// call (IsValidCard on seven cards, ThrowCard and CpuCanClose on eight) is timed on its own and
// the counters give the median, the 99th percentile and the slowest call in microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "cards/DeckCatalog.h"
#include "cpu/CpuPlayer.h"
#include "platform/RandomSource.h"

namespace {

constexpr int kDeals = 512;
constexpr int kMaxPile = 14;

struct Deal {
    CardList hand;
    CardList pile;  // top last
    CardList taken;
    Card* drawn = nullptr;
};

class Deals {
  public:
    Deals() : cards_(DeckCatalog::MakeCards(48, 2)) {
        SeededRandom random(20270101);
        CardList deck;
        for (auto& card : cards_) {
            deck.push_back(card.get());
        }
        for (int d = 0; d < kDeals; ++d) {
            for (std::size_t i = deck.size(); i > 1; --i) {
                std::swap(deck[i - 1],
                          deck[static_cast<std::size_t>(random.Range(0, static_cast<int>(i)))]);
            }
            const auto pile = static_cast<std::ptrdiff_t>(1 + d % kMaxPile);
            const auto taken = static_cast<std::ptrdiff_t>(d % 3);
            Deal deal;
            deal.hand.assign(deck.begin(), deck.begin() + 7);
            deal.pile.assign(deck.begin() + 7, deck.begin() + 7 + pile);
            deal.taken.assign(deck.begin() + 7 + pile, deck.begin() + 7 + pile + taken);
            deal.drawn = deck[static_cast<std::size_t>(7 + pile + taken)];
            deals.push_back(deal);
        }
    }

    std::vector<Deal> deals;

  private:
    std::vector<std::unique_ptr<Card>> cards_;
};

double Percentile(std::vector<double>& samples, double q) {
    if (samples.empty()) {
        return 0.0;
    }
    std::sort(samples.begin(), samples.end());
    const auto index = static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1));
    return samples[index];
}

void BM_MaestroDecision(benchmark::State& state) {
    static const Deals deals;
    SeededRandom random(7);
    CpuPlayer cpu(random);
    cpu.SetAIDifficulty(5);
    cpu.SetDeck(48, 2);
    cpu.CloseLimitNumber = 5;
    cpu.SixCardsLimit = 1;
    std::vector<double> micros;
    int next = 0;
    auto timed = [&micros](auto&& call) {
        const auto start = std::chrono::steady_clock::now();
        call();
        const auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    };
    for (auto _ : state) {
        const Deal& deal = deals.deals[static_cast<std::size_t>(next)];
        next = (next + 1) % kDeals;
        cpu.Reset();
        cpu.cardsTakenByPlayer = deal.taken;
        cpu.handPlayer = deal.hand;
        cpu.FindBestPlay();
        Card* top = deal.pile.back();
        bool take = false;
        timed([&] { take = cpu.IsValidCard(top, deal.pile); });
        cpu.handPlayer.push_back(take ? top : deal.drawn);
        cpu.FindBestPlay();
        timed([&] { benchmark::DoNotOptimize(cpu.CpuCanClose()); });
        timed([&] { benchmark::DoNotOptimize(cpu.ThrowCard(deal.pile, 20)); });
    }
    state.counters["p50_us"] = Percentile(micros, 0.50);
    state.counters["p99_us"] = Percentile(micros, 0.99);
    state.counters["max_us"] = Percentile(micros, 1.0);
}
BENCHMARK(BM_MaestroDecision)->Iterations(20000);

}  // namespace

BENCHMARK_MAIN();
