// Cost of keeping records: a decided match written to SQLite (one transaction, synced), the
// caller's share of a queued write (into memory: the writer thread journals it), the journal's
// synced appends of one or several lines, and the metrics' hot paths.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "metrics/ServerMetrics.h"
#include "records/IdentityToken.h"
#include "records/QueuedRecordStore.h"
#include "records/RecordStore.h"
#include "records/ResultJournal.h"

namespace {

// A fresh folder for the benchmark's files, removed afterwards. TMPDIR chooses the disk.
class BenchFolder {
  public:
    BenchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tolvena-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

std::vector<PlayerId> Players(RecordStore& store, int count) {
    std::vector<PlayerId> ids;
    for (int i = 0; i < count; ++i) {
        ids.push_back(
            store.ClaimName(IdentityToken::Hash(IdentityToken::Generate()), "p" + std::to_string(i))
                .player);
    }
    return ids;
}

MatchRecord Match(std::int64_t number, const std::vector<PlayerId>& ids) {
    MatchRecord match;
    match.id = "bench-" + std::to_string(number);
    const auto n = static_cast<std::size_t>(number);
    match.players = {ids[n % ids.size()], ids[(n * 7 + 1) % ids.size()]};
    if (match.players[0] == match.players[1]) {
        match.players[1] = ids[(n + 1) % ids.size()];
    }
    match.result = number % 2 == 0 ? MatchResult::FirstWon : MatchResult::SecondWon;
    for (int r = 0; r < 6; ++r) {
        match.rounds.push_back({{20, -10}, CloseKind::Knock, r % 2, std::string(64, 'a')});
    }
    return match;
}

void BM_SqliteRecordMatch(benchmark::State& state) {
    BenchFolder folder;
    auto store = OpenRecordStore("sqlite:" + (folder / "records.db").string());
    const auto ids = Players(*store, 100);
    std::int64_t number = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->RecordMatch(Match(++number, ids)));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteRecordMatch)->Unit(benchmark::kMicrosecond);

// What the server's thread waits for when a match ends.
void BM_QueuedRecordMatchCaller(benchmark::State& state) {
    BenchFolder folder;
    auto store =
        std::shared_ptr<RecordStore>(OpenRecordStore("sqlite:" + (folder / "records.db").string()));
    const auto ids = Players(*store, 100);
    QueuedRecordStore queued(store, folder / "results.journal");
    std::int64_t number = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(queued.RecordMatch(Match(++number, ids)));
    }
    state.SetItemsProcessed(state.iterations());
    // After the timed loop: the writer catches up before the folder goes.
    queued.Flush(std::chrono::minutes(5));
}
// Bounded: the caller is much faster than the writer, whose backlog the benchmark waits for.
BENCHMARK(BM_QueuedRecordMatchCaller)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The writer's group commit: state.range(0) results in one write and one sync.
void BM_JournalAppend(benchmark::State& state) {
    BenchFolder folder;
    const std::vector<PlayerId> ids = {1, 2, 3};
    std::vector<MatchRecord> matches;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        matches.push_back(Match(i, ids));
    }
    ResultJournal journal(folder / "results.journal");
    for (auto _ : state) {
        journal.Append(matches);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_JournalAppend)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_MetricsRelay(benchmark::State& state) {
    ServerMetrics metrics;
    Counter& refused = metrics.refusals.WithLabel("rate");
    double latency = 0.0001;
    for (auto _ : state) {
        metrics.movesRelayed.Increment();
        metrics.relayLatency.Observe(latency);
        refused.Increment();
        latency = latency < 1 ? latency * 1.5 : 0.0001;
    }
}
BENCHMARK(BM_MetricsRelay)->ThreadRange(1, 4);

void BM_MetricsRender(benchmark::State& state) {
    ServerMetrics metrics;
    for (const char* reason : {"bad key", "rate", "full", "protocol", "name"}) {
        metrics.refusals.Increment(reason);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(metrics.Render());
    }
}
BENCHMARK(BM_MetricsRender)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
