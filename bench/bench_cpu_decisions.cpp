// Cost of the computer player's turn on random deals, per level (0 Basic .. 4 Extreme): the
// evaluation of the seven cards, the take decision (IsValidCard), the evaluation of the eight
// cards and the discard decision (ThrowCard), as the match controller runs them.
// BM_EvaluationOnly runs the two evaluations alone, so the decisions cost the difference.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "cards/DeckCatalog.h"
#include "cpu/CpuPlayer.h"
#include "platform/RandomSource.h"

namespace {

constexpr int kDeals = 256;
constexpr std::size_t kPileCards = 8;

struct Deal {
    CardList hand;
    CardList pile;  // top last
    CardList taken;
    Card* drawn = nullptr;
};

class Deals {
  public:
    Deals() : cards_(DeckCatalog::MakeCards(48, 2)) {
        SeededRandom random(20261223);
        CardList deck;
        for (auto& card : cards_) {
            deck.push_back(card.get());
        }
        for (int d = 0; d < kDeals; ++d) {
            for (std::size_t i = deck.size(); i > 1; --i) {
                std::swap(deck[i - 1],
                          deck[static_cast<std::size_t>(random.Range(0, static_cast<int>(i)))]);
            }
            Deal deal;
            deal.hand.assign(deck.begin(), deck.begin() + 7);
            deal.pile.assign(deck.begin() + 7, deck.begin() + 7 + kPileCards);
            deal.taken.assign(deck.begin() + 7 + kPileCards, deck.begin() + 9 + kPileCards);
            deal.drawn = deck[9 + kPileCards];
            deals.push_back(deal);
        }
    }

    std::vector<Deal> deals;

  private:
    std::vector<std::unique_ptr<Card>> cards_;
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
        const Deal& deal = deals.deals[static_cast<std::size_t>(next)];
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
        const Deal& deal = deals.deals[static_cast<std::size_t>(next)];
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
