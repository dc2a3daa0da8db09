#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "records/RecordStore.h"
#include "records/ResultJournal.h"

// A record store that never makes a running match wait for the database or the disk.
// RecordMatch puts the result in an in-memory queue and returns Queued. A writer thread of its
// own appends what came to a local journal, all of it in one write and one sync (group
// commit), then writes the queue to the database in order, again and again while the database
// is down or full, and trims the journal once results are in. A result handed over is on disk
// after the writer's next sync: at once when the writer waits, else after the one database
// write in progress. At start, results left in the journal by an earlier run are queued first.
// Matches are written idempotently by their ids, so a result written twice is stored once; the
// journal may keep lines already in the database for a while (it is rewritten once they are
// half of it, and removed when the queue is empty).
//
// A result the database rejects (an unknown player, a bad line of the journal) would block the
// queue forever: it is moved to the file "<journal>.rejected" instead, with an error logged.
//
// Thread-safe. Reads go straight to the database and may throw RecordStoreError; they do not
// yet see queued results.
class QueuedRecordStore : public RecordStore {
  public:
    struct Options {
        std::chrono::milliseconds retryInterval{1000};  // wait after a failed open or write
        std::size_t batch = 64;  // results written before the journal may be trimmed
    };
    using Opener = std::function<std::unique_ptr<RecordStore>()>;

    QueuedRecordStore(std::shared_ptr<RecordStore> store, std::filesystem::path journal,
                      Options options);
    QueuedRecordStore(std::shared_ptr<RecordStore> store, std::filesystem::path journal)
        : QueuedRecordStore(std::move(store), std::move(journal), Options{}) {}
    // Opens the database on the writer thread with `open` (e.g. a call of OpenRecordStore),
    // again after every failure, so that a server starts and keeps results while its database
    // is down. Until it is open, reads throw RecordStoreError (Unavailable).
    QueuedRecordStore(Opener open, std::filesystem::path journal, Options options);
    // Stops the writer; what it has not written to the database is in the journal for the
    // next start.
    ~QueuedRecordStore() override;
    QueuedRecordStore(const QueuedRecordStore&) = delete;
    QueuedRecordStore& operator=(const QueuedRecordStore&) = delete;

    // Throws RecordStoreError (Rejected) for a record no database would take; otherwise
    // queues it and returns Queued, even when the journal cannot be written (logged).
    RecordOutcome RecordMatch(const MatchRecord& match) override;

    NameClaim ClaimName(const TokenHash& tokenHash, const std::string& name) override;
    bool IsNameHeld(const std::string& name) override;
    std::optional<PlayerRecord> FindPlayer(const TokenHash& tokenHash) override;
    std::optional<PlayerRecord> GetPlayer(PlayerId id) override;
    std::vector<LeaderboardEntry> Leaderboard(int top) override;
    std::optional<LeaderboardEntry> PlaceOf(PlayerId id) override;
    std::vector<StoredMatch> LastMatches(PlayerId id, int count) override;
    int SchemaVersion() override;

    // Waits until the database is open, or `timeout` has passed; true when it is.
    bool WaitOpen(std::chrono::milliseconds timeout);
    // Results queued and not yet in the database.
    std::size_t QueueDepth() const;
    // Waits until the queue is empty and the journal trimmed, or `timeout` has passed; true
    // when they are.
    bool Flush(std::chrono::milliseconds timeout);

    std::filesystem::path RejectedPath() const;

  private:
    QueuedRecordStore(std::shared_ptr<RecordStore> store, Opener open,
                      std::filesystem::path journal, Options options);
    // The store, for a read; throws while the database is not open.
    std::shared_ptr<RecordStore> Store() const;
    void WriterLoop();
    bool TryOpen(std::unique_lock<std::mutex>& lock);
    // Appends the results not yet in the journal (unlocked while it writes). Writer only.
    void JournalNew(std::unique_lock<std::mutex>& lock);
    // Writes `batch` in order, journalling newcomers before each write; returns how many were
    // dealt with before the database failed.
    std::size_t WriteBatch(RecordStore& store, const std::vector<MatchRecord>& batch,
                           std::vector<std::string>& rejected);
    // Drops from the journal the lines already in the database (unlocked while it writes).
    void TrimJournal(std::unique_lock<std::mutex>& lock);
    void Reject(const std::string& line, const std::string& why);

    Opener open_;
    Options options_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    ResultJournal journal_;               // the writer's alone once it runs
    std::shared_ptr<RecordStore> store_;  // empty until open
    // Not yet in the database, in order; the first `journalled_` are in the journal.
    std::deque<MatchRecord> queue_;
    std::size_t journalled_ = 0;
    std::size_t stale_ = 0;  // lines of the journal already in the database
    bool stopping_ = false;
    bool failing_ = false;  // the last write failed: the outage is logged once
    std::thread writer_;
};
