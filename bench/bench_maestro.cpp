// Decision time of the Maestro level on random deals of the 48-card deck with two jokers: each
// call (IsValidCard on seven cards, ThrowCard and CpuCanClose on eight) is timed on its own and
// the counters give the median, the 99th percentile and the slowest call in microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "cpu/CpuPlayer.h"
#include "platform/RandomSource.h"
#include "support/RandomDeals.h"

namespace {

constexpr int kDeals = 512;
constexpr int kMaxPile = 14;

class Deals : public RandomDeals {
  public:
    Deals()
        : RandomDeals(kDeals, 20270101, [](int d) {
              return std::pair<std::size_t, std::size_t>(1 + d % kMaxPile, d % 3);
          }) {}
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
        const BenchDeal& deal = deals.deals[static_cast<std::size_t>(next)];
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
