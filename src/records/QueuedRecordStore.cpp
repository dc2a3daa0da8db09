/*
 * Takes results from callers into queue_ and lets a single writer thread carry them on, first to
 * the journal, then to the database. The first `journalled_` results of queue_ have been through
 * the journal step; `stale_` counts lines of finished results not yet cut out of the file. mutex_
 * guards these, store_ and stopping_, and the writer gives it up during slow work. Only the writer
 * removes from the front and callers only append, so its positions stay valid meanwhile. The
 * writer, WaitOpen and Flush all sleep on changed_.
 */
#include "records/QueuedRecordStore.h"

#include <vector>

#include "platform/Log.h"

QueuedRecordStore::QueuedRecordStore(std::shared_ptr<RecordStore> store,
                                     std::filesystem::path journal, Options options)
    : QueuedRecordStore(std::move(store), {}, std::move(journal), options) {}

QueuedRecordStore::QueuedRecordStore(Opener open, std::filesystem::path journal, Options options)
    : QueuedRecordStore(nullptr, std::move(open), std::move(journal), options) {}

QueuedRecordStore::QueuedRecordStore(std::shared_ptr<RecordStore> store, Opener open,
                                     std::filesystem::path journal, Options options)
    : open_(std::move(open)),
      options_(options),
      journal_(std::move(journal)),
      store_(std::move(store)) {
    ResultJournal::Contents left = journal_.Read();
    for (const std::string& line : left.unreadable) {
        Reject(line, "an unreadable line of the journal");
    }
    for (MatchRecord& match : left.matches) {
        queue_.push_back(std::move(match));
    }
    journalled_ = queue_.size();
    if (!queue_.empty()) {
        Log::Info("records: " + std::to_string(queue_.size()) + " results from " +
                  journal_.Path().string() + " to write");
    }
    if (!left.unreadable.empty()) {
        // The journal without the lines moved aside.
        try {
            journal_.Rewrite({queue_.begin(), queue_.end()});
        } catch (const std::exception& e) {
            Log::Error(std::string("records: ") + e.what());
        }
    }
    writer_ = std::thread([this] { WriterLoop(); });
}

QueuedRecordStore::~QueuedRecordStore() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, or the writer could test it, miss the notification and sleep on. The
        // join comes after the unlock, since the writer needs the mutex to finish; it waits for a
        // batch in progress.
        stopping_ = true;
    }
    changed_.notify_all();
    writer_.join();
}

RecordOutcome QueuedRecordStore::RecordMatch(const MatchRecord& match) {
    if (const std::string problem = MatchRecordProblem(match); !problem.empty()) {
        throw RecordStoreError(RecordStoreError::Kind::Rejected,
                               "match " + match.id + ": " + problem);
    }
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(match);
    }
    // notify_one could wake a thread in Flush or WaitOpen and leave the writer asleep.
    changed_.notify_all();
    return RecordOutcome::Queued;
}

void QueuedRecordStore::JournalNew(std::unique_lock<std::mutex>& lock) {
    if (journalled_ == queue_.size()) {
        return;
    }
    // Only this thread takes results off the queue, so these stay where they are.
    const std::vector<MatchRecord> fresh(queue_.begin() + static_cast<std::ptrdiff_t>(journalled_),
                                         queue_.end());
    lock.unlock();
    try {
        journal_.Append(fresh);
    } catch (const std::exception& e) {
        Log::Error("records: the journal cannot be written, " + std::to_string(fresh.size()) +
                   " results are held in memory only: " + e.what());
    }
    lock.lock();
    // Counted even when the append failed; otherwise the writer would find unjournalled results at
    // once and retry without a pause. With 5 queued and 3 journalled, 2 are appended; a sixth that
    // comes meanwhile waits for the next call.
    journalled_ += fresh.size();
}

// With batches of 64 and 100 results left after the first, stale_ 64 is below 100 and nothing
// happens; after the second, 128 against 36 rewrites the file. An empty queue leaves journalled_
// at 0, so the last lines go at once, which Flush waits for.
void QueuedRecordStore::TrimJournal(std::unique_lock<std::mutex>& lock) {
    // Rewriting costs the whole journal: wait until the written lines are half of it.
    if (stale_ == 0 || stale_ < journalled_) {
        return;
    }
    // Leaves out results queued since the last append: the next JournalNew adds those, and they
    // would be in the file twice.
    const std::vector<MatchRecord> pending(
        queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(journalled_));
    lock.unlock();
    bool trimmed = true;
    try {
        journal_.Rewrite(pending);
    } catch (const std::exception& e) {
        // The written results stay in the journal and are skipped as duplicates later.
        Log::Error(std::string("records: ") + e.what());
        trimmed = false;
    }
    lock.lock();
    if (trimmed) {
        stale_ = 0;
    }
}

bool QueuedRecordStore::TryOpen(std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    std::shared_ptr<RecordStore> opened;
    try {
        opened = open_();
    } catch (const std::exception& e) {
        if (!failing_) {
            Log::Warning(std::string("records: cannot open the database, results wait in the "
                                     "journal: ") +
                         e.what());
            failing_ = true;
        }
    }
    lock.lock();
    if (opened && failing_) {
        Log::Info("records: the database is open");
        failing_ = false;
    }
    store_ = std::move(opened);
    if (store_) {
        changed_.notify_all();
    }
    return store_ != nullptr;
}

void QueuedRecordStore::WriterLoop() {
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(mutex_);
    Clock::time_point retryAt{};  // after a failure: no database work before
    for (;;) {
        JournalNew(lock);
        // Tested after a journal pass, so what was queued before the stop is handed to the
        // journal; the database is not tried again.
        if (stopping_) {
            // What came while the last append ran.
            JournalNew(lock);
            return;
        }
        const bool waiting = Clock::now() < retryAt;
        if (!waiting && !store_ && !TryOpen(lock)) {
            retryAt = Clock::now() + options_.retryInterval;
            continue;
        }
        if (!waiting && !queue_.empty()) {
            const std::shared_ptr<RecordStore> store = store_;
            // Only results past the journal step are written, so journalled_ cannot fall below
            // zero. The count is 0 when the first results came during TryOpen: the empty batch
            // does nothing and the next turn journals them.
            const std::size_t count = std::min(options_.batch, journalled_);
            const std::vector<MatchRecord> batch(
                queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
            lock.unlock();
            std::vector<std::string> rejected;
            const std::size_t done = WriteBatch(*store, batch, rejected);
            lock.lock();
            // Newcomers were added behind the batch, so the front still holds the results just
            // dealt with.
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(done));
            journalled_ -= done;
            // Rejected results count too: their lines must also leave the journal.
            stale_ += done;
            // Comes before TrimJournal, so that a refused result is put aside before the journal
            // drops it.
            for (const std::string& line : rejected) {
                Reject(line, "refused by the database");
            }
            TrimJournal(lock);
            changed_.notify_all();
            if (done < batch.size()) {
                retryAt = Clock::now() + options_.retryInterval;
            }
            continue;
        }
        // New results are journalled at once, even while a retry waits.
        const auto ready = [this, waiting] {
            // While a retry waits, a missing store or a non-empty queue must not count: the wait
            // would end at once and the loop would spin until retryAt.
            return stopping_ || journalled_ < queue_.size() ||
                   (!waiting && (!store_ || !queue_.empty()));
        };
        if (waiting) {
            changed_.wait_until(lock, retryAt, ready);
        } else {
            changed_.wait(lock, ready);
        }
    }
}

std::size_t QueuedRecordStore::WriteBatch(RecordStore& store, const std::vector<MatchRecord>& batch,
                                          std::vector<std::string>& rejected) {
    std::size_t done = 0;
    for (const MatchRecord& match : batch) {
        {
            std::unique_lock lock(mutex_);
            JournalNew(lock);
        }
        try {
            store.RecordMatch(match);
        } catch (const RecordStoreError& e) {
            if (e.GetKind() == RecordStoreError::Kind::Unavailable) {
                if (!failing_) {
                    Log::Warning(std::string("records: the database is unavailable, results wait "
                                             "in the journal: ") +
                                 e.what());
                    failing_ = true;
                }
                // The failed match is not counted, so it stays at the front of the queue and the
                // order is kept.
                return done;
            }
            Log::Error(std::string("records: ") + e.what());
            rejected.push_back(ResultJournal::ToJson(match));
        } catch (const std::exception& e) {
            Log::Warning(std::string("records: a write failed: ") + e.what());
            // Not a clear refusal, so the result is kept and tried again.
            return done;
        }
        ++done;
        if (failing_) {
            Log::Info("records: the database is back, writing the queued results");
            failing_ = false;
        }
    }
    return done;
}

void QueuedRecordStore::Reject(const std::string& line, const std::string& why) {
    Log::Error("records: a result moved to " + RejectedPath().string() + " (" + why + ")");
    try {
        AppendSyncedLine(RejectedPath(), line);
    } catch (const std::exception& e) {
        Log::Error(std::string("records: ") + e.what() + "; the line was: " + line);
    }
}

std::filesystem::path QueuedRecordStore::RejectedPath() const {
    std::filesystem::path path = journal_.Path();
    // Adds to the file name itself, where /= would make a path below it.
    path += ".rejected";
    return path;
}

std::size_t QueuedRecordStore::QueueDepth() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

bool QueuedRecordStore::WaitOpen(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The condition is tested before waiting, so a timeout of 0 just asks.
    return changed_.wait_for(lock, timeout, [this] { return store_ != nullptr; });
}

bool QueuedRecordStore::Flush(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return queue_.empty() && stale_ == 0; });
}

std::shared_ptr<RecordStore> QueuedRecordStore::Store() const {
    std::lock_guard lock(mutex_);
    if (!store_) {
        throw RecordStoreError(RecordStoreError::Kind::Unavailable, "the database is not open yet");
    }
    // The copy keeps the store alive after the unlock, so a slow read does not hold mutex_ and
    // block RecordMatch.
    return store_;
}

// Not queued like a match: the caller needs the answer, so this throws while the store is not
// open.
NameClaim QueuedRecordStore::ClaimName(const TokenHash& tokenHash, const std::string& name) {
    return Store()->ClaimName(tokenHash, name);
}
std::optional<PlayerRecord> QueuedRecordStore::FindPlayer(const TokenHash& tokenHash) {
    return Store()->FindPlayer(tokenHash);
}
bool QueuedRecordStore::IsNameHeld(const std::string& name) {
    return Store()->IsNameHeld(name);
}
std::optional<PlayerRecord> QueuedRecordStore::GetPlayer(PlayerId id) {
    return Store()->GetPlayer(id);
}
std::vector<LeaderboardEntry> QueuedRecordStore::Leaderboard(int top) {
    return Store()->Leaderboard(top);
}
std::optional<LeaderboardEntry> QueuedRecordStore::PlaceOf(PlayerId id) {
    return Store()->PlaceOf(id);
}
std::vector<StoredMatch> QueuedRecordStore::LastMatches(PlayerId id, int count) {
    return Store()->LastMatches(id, count);
}
int QueuedRecordStore::SchemaVersion() {
    return Store()->SchemaVersion();
}
