// Cost of the computer player's turn on random deals, per level (0 Basic .. 4 Extreme): the
// evaluation of the seven cards, the take decision (IsValidCard), the evaluation of the eight
// cards and the discard decision (ThrowCard), as the match controller runs them.
// BM_EvaluationOnly runs the two evaluations alone, so the decisions cost the difference.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "cpu/CpuPlayer.h"
#include "platform/RandomSource.h"
#include "support/RandomDeals.h"

namespace {

constexpr int kDeals = 256;
constexpr std::size_t kPileCards = 8;

class Deals : public RandomDeals {
  public:
    Deals()
        : RandomDeals(kDeals, 20261223,
                      [](int) { return std::pair<std::size_t, std::size_t>(kPileCards, 2); }) {}
};

const Deals& SharedDeals() {
    static const Deals deals;
    return deals;
}

void BM_CpuTurn(benchmark::State& state) {
    const Deals& deals = SharedDeals();
    SeededRandom random(7);
    CpuPlayer cpu(random);
    cpu.SetAIDifficulty(static_cast<int>(state.range(0)));
    cpu.CloseLimitNumber = 5;
    cpu.SixCardsLimit = 1;
    int next = 0;
    int taken = 0;
    for (auto _ : state) {
        const BenchDeal& deal = deals.deals[static_cast<std::size_t>(next)];
        if (++next == kDeals) {
            next = 0;
            cpu.triangleCards.clear();  // a new match: the list otherwise grows for ever
        }
        cpu.cardsTakenByPlayer = deal.taken;
        cpu.handPlayer = deal.hand;
        cpu.FindBestPlay();
        Card* top = deal.pile.back();
        const bool take = cpu.IsValidCard(top, deal.pile);
        taken += take ? 1 : 0;
        cpu.handPlayer.push_back(take ? top : deal.drawn);
        cpu.FindBestPlay();
        benchmark::DoNotOptimize(cpu.ThrowCard(deal.pile, 20));
        benchmark::DoNotOptimize(cpu.CpuCanClose());
    }
    state.counters["takes"] =
        benchmark::Counter(static_cast<double>(taken), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CpuTurn)->DenseRange(0, 4)->ArgName("level");

void BM_EvaluationOnly(benchmark::State& state) {
    const Deals& deals = SharedDeals();
    SeededRandom random(7);
    CpuPlayer cpu(random);
    int next = 0;
    for (auto _ : state) {
        const BenchDeal& deal = deals.deals[static_cast<std::size_t>(next)];
        next = (next + 1) % kDeals;
        cpu.handPlayer = deal.hand;
        cpu.FindBestPlay();
        cpu.handPlayer.push_back(deal.drawn);
        cpu.FindBestPlay();
        benchmark::DoNotOptimize(cpu.bestPlayCards.deadwood);
    }
}
BENCHMARK(BM_EvaluationOnly);

}  // namespace

BENCHMARK_MAIN();
