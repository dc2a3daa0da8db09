// Results survive a database that is down: the journal on disk, the queue, the replay at start.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "StoreBackends.h"
#include "records/QueuedRecordStore.h"
#include "records/ResultJournal.h"

namespace {

using namespace std::chrono_literals;

// A limit for failures, not a delay: WaitFor returns as soon as its condition holds.
constexpr auto kWait = 20s;

// A store whose writes fail while `down` is set, as a database that went away.
class SwitchableStore : public RecordStore {
  public:
    explicit SwitchableStore(std::unique_ptr<RecordStore> inner) : inner_(std::move(inner)) {}

    // Atomic because the test thread sets and reads these while the queue's writer thread is
    // calling RecordMatch.
    std::atomic<bool> down{false};
    std::atomic<int> attempts{0};

    RecordOutcome RecordMatch(const MatchRecord& match) override {
        // Counted before the check, so failed tries count too. The tests use this to see that the
        // writer has been at work.
        ++attempts;
        if (down) {
            // The kind matters: an unavailable database means try again later, while a record that
            // the database refuses is set aside.
            throw RecordStoreError(RecordStoreError::Kind::Unavailable, "database down");
        }
        return inner_->RecordMatch(match);
    }
    NameClaim ClaimName(const TokenHash& hash, const std::string& name) override {
        return inner_->ClaimName(hash, name);
    }
    // Reads pass through even while down is set, so a test can look into the database during the
    // outage.
    std::optional<PlayerRecord> FindPlayer(const TokenHash& hash) override {
        return inner_->FindPlayer(hash);
    }
    bool IsNameHeld(const std::string& name) override { return inner_->IsNameHeld(name); }
    std::optional<PlayerRecord> GetPlayer(PlayerId id) override { return inner_->GetPlayer(id); }
    std::vector<LeaderboardEntry> Leaderboard(int top) override { return inner_->Leaderboard(top); }
    std::optional<LeaderboardEntry> PlaceOf(PlayerId id) override { return inner_->PlaceOf(id); }
    std::vector<StoredMatch> LastMatches(PlayerId id, int count) override {
        return inner_->LastMatches(id, count);
    }
    int SchemaVersion() override { return inner_->SchemaVersion(); }

  private:
    std::unique_ptr<RecordStore> inner_;
};

template <class Condition>
bool WaitFor(Condition condition) {
    const auto until = std::chrono::steady_clock::now() + kWait;
    // The condition is checked before the clock, so it runs at least once and a result that is
    // already there costs no sleep.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// The first value is the pause before the database is tried again; 20 ms lets a test see several
// tries quickly.
const QueuedRecordStore::Options kFastRetry{std::chrono::milliseconds(20), 4};

// gtest makes a new fixture object for each test, so no test sees the journal of another.
class JournalTest : public testing::Test {
  protected:
    std::filesystem::path JournalPath() const { return folder_ / "results.journal"; }
    TempFolder folder_;
};

TEST_F(JournalTest, LinesReadBackAsTheyWereWritten) {
    MatchRecord match = Match("m1", 3, 9, MatchResult::Draw, MatchEnding::Time);
    // A negative number, a missing optional and an empty text are values that a text format easily
    // loses or mixes up.
    match.rounds.push_back({{-10, 7}, std::nullopt, -1, ""});
    ResultJournal journal(JournalPath());
    journal.Append(match);
    journal.Append(Match("m2", 9, 3, MatchResult::FirstWon));
    // A second object on the same path, so the matches must come from the disk and not from the
    // memory of the first.
    const auto contents = ResultJournal(JournalPath()).Read();
    ASSERT_EQ(contents.matches.size(), 2u);
    EXPECT_EQ(contents.matches[0], match);
    EXPECT_EQ(contents.matches[1].id, "m2");
    EXPECT_TRUE(contents.unreadable.empty());
    struct stat info {};
    ASSERT_EQ(::stat(JournalPath().c_str(), &info), 0);
    // Only the owner may read or write the journal.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    journal.Rewrite({match});
    EXPECT_EQ(ResultJournal(JournalPath()).Read().matches.size(), 1u);
    // An empty rewrite removes the file instead of leaving an empty one, and reading a missing
    // journal gives no matches and no error.
    journal.Rewrite({});
    EXPECT_FALSE(std::filesystem::exists(JournalPath()));
    EXPECT_TRUE(journal.Read().matches.empty());
}

// A crash in the middle of an append leaves half a line; the next append starts a new one.
TEST_F(JournalTest, HalfALineFromACrashIsSetApart) {
    const std::string whole = ResultJournal::ToJson(Match("m1", 1, 2, MatchResult::FirstWon));
    folder_.Write("results.journal", whole + "\n" + whole.substr(0, whole.size() / 2));
    ResultJournal journal(JournalPath());
    // Append has to notice that the file does not end in a line break. Otherwise m2 would be glued
    // to the half line and be unreadable with it.
    journal.Append(Match("m2", 1, 2, MatchResult::SecondWon));
    const auto contents = journal.Read();
    ASSERT_EQ(contents.matches.size(), 2u);
    EXPECT_EQ(contents.matches[0].id, "m1");
    EXPECT_EQ(contents.matches[1].id, "m2");
    // The fragment is handed back word for word, so it can be kept instead of dropped.
    ASSERT_EQ(contents.unreadable.size(), 1u);
    EXPECT_EQ(contents.unreadable[0], whole.substr(0, whole.size() / 2));
    // Being valid JSON is not enough: an empty object, an array and an object with little more
    // than an id and two players are refused too.
    for (const char* bad : {"{}", "[1,2]", R"({"id":"x","players":[1,2],"result":"won"})"}) {
        EXPECT_FALSE(ResultJournal::FromJson(bad).has_value()) << bad;
    }
}

class QueuedStoreTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(backend_.Prepare(why_));
        // The players are created on the plain store before it is wrapped, so their ids exist
        // whatever a test does with down.
        auto inner = OpenRecordStore(backend_.spec);
        a_ = NewPlayer(*inner, "A");
        b_ = NewPlayer(*inner, "B");
        store_ = std::make_shared<SwitchableStore>(std::move(inner));
    }
    std::filesystem::path JournalPath() const { return backend_.folder / "results.journal"; }

    // Declared before store_ and so destroyed after it: the store closes its database before the
    // backend goes.
    SqliteBackend backend_;
    std::string why_;
    // Shared with the queue, so a test can inspect the store directly and hand it to a second
    // queue after the first is gone.
    std::shared_ptr<SwitchableStore> store_;
    PlayerId a_ = 0;
    PlayerId b_ = 0;
};

TEST_F(QueuedStoreTest, ResultsWaitForTheDatabaseAndArriveOnce) {
    store_->down = true;
    QueuedRecordStore queued(store_, JournalPath(), kFastRetry);
    for (int i = 0; i < 10; ++i) {
        // Queued is the answer even during an outage: the caller learns that the result was
        // accepted, not that it was stored.
        EXPECT_EQ(
            queued.RecordMatch(Match("m" + std::to_string(i), a_, b_,
                                     i % 2 == 0 ? MatchResult::FirstWon : MatchResult::SecondWon)),
            RecordOutcome::Queued);
    }
    // The writer keeps trying; nothing is lost meanwhile, on disk or in memory.
    ASSERT_TRUE(WaitFor([&] { return store_->attempts > 3; }));
    // A match leaves the queue only after the database took it, so failed tries must leave the
    // depth at 10.
    EXPECT_EQ(queued.QueueDepth(), 10u);
    EXPECT_EQ(ResultJournal(JournalPath()).Read().matches.size(), 10u);
    EXPECT_EQ(store_->GetPlayer(a_)->matches, 0);
    store_->down = false;
    // Flush waits until the queue has been written out and reports false if the time runs out
    // first.
    ASSERT_TRUE(queued.Flush(kWait));
    EXPECT_EQ(queued.QueueDepth(), 0u);
    // With nothing left to deliver the journal is deleted, so the next start has nothing to
    // replay.
    EXPECT_FALSE(std::filesystem::exists(JournalPath()));
    const auto matches = store_->LastMatches(a_, 100);
    ASSERT_EQ(matches.size(), 10u);
    // In the order they came.
    EXPECT_EQ(matches.front().record.id, "m9");
    EXPECT_EQ(matches.back().record.id, "m0");
    // The even numbers 0, 2, 4, 6 and 8 are the wins of the first player.
    EXPECT_EQ(store_->GetPlayer(a_)->wins, 5);
}

// The caller does not wait for the disk: the writer journals what comes, also while it waits
// to try the database again, and before it stops.
TEST_F(QueuedStoreTest, ResultsReachTheJournalWhileTheWriterWaitsAndWhenItStops) {
    store_->down = true;
    {
        // With a pause of ten minutes the writer makes its first try and then stays in that wait
        // for the rest of the test.
        QueuedRecordStore queued(store_, JournalPath(), {std::chrono::minutes(10), 4});
        queued.RecordMatch(Match("first", a_, b_, MatchResult::FirstWon));
        // Waits for the failed first try, so that the second result arrives while the writer is
        // pausing.
        ASSERT_TRUE(WaitFor([&] { return store_->attempts > 0; }));
        queued.RecordMatch(Match("second", b_, a_, MatchResult::FirstWon));
        EXPECT_TRUE(
            WaitFor([&] { return ResultJournal(JournalPath()).Read().matches.size() == 2u; }));
        // These come right before the destructor, which has to journal whatever is still in
        // memory.
        for (int i = 0; i < 50; ++i) {
            queued.RecordMatch(Match("late" + std::to_string(i), a_, b_, MatchResult::SecondWon));
        }
    }
    const auto contents = ResultJournal(JournalPath()).Read();
    // One first, one second and 50 late results make 52, with late49 at index 51.
    ASSERT_EQ(contents.matches.size(), 52u);
    EXPECT_EQ(contents.matches[1].id, "second");
    EXPECT_EQ(contents.matches[51].id, "late49");
    // Stopping must neither sit out the ten minutes nor try the database again.
    EXPECT_EQ(store_->attempts, 1);
}

TEST_F(QueuedStoreTest, JournalOfAnEarlierRunIsReplayedWithoutDuplicates) {
    // m1 reached the database before the earlier run stopped; its journal was not trimmed yet.
    store_->RecordMatch(Match("m1", a_, b_, MatchResult::FirstWon));
    // Taken after m1 alone, to show further down that its replay changed nothing.
    const Glicko2Rating afterM1 = store_->GetPlayer(a_)->rating;
    {
        ResultJournal journal(JournalPath());
        journal.Append(Match("m1", a_, b_, MatchResult::FirstWon));
        journal.Append(Match("m2", a_, b_, MatchResult::SecondWon));
    }
    {
        // Stopped while the database is down: m3 stays in the journal too.
        store_->down = true;
        QueuedRecordStore queued(store_, JournalPath(), kFastRetry);
        // The constructor loads the journal, so both old results count as waiting before anything
        // new arrives.
        EXPECT_EQ(queued.QueueDepth(), 2u);
        queued.RecordMatch(Match("m3", b_, a_, MatchResult::FirstWon));
        // The direct write of m1 was already attempt 1, so more than 2 means that this queue has
        // tried at least twice.
        ASSERT_TRUE(WaitFor([&] { return store_->attempts > 2; }));
    }
    EXPECT_EQ(ResultJournal(JournalPath()).Read().matches.size(), 3u);
    store_->down = false;
    // The second run replays m1, m2 and m3. The database already knows m1 by its id and must not
    // count it again.
    QueuedRecordStore queued(store_, JournalPath(), kFastRetry);
    ASSERT_TRUE(queued.Flush(kWait));
    const auto matches = store_->LastMatches(a_, 100);
    ASSERT_EQ(matches.size(), 3u);
    EXPECT_EQ(matches[0].record.id, "m3");
    EXPECT_EQ(matches[1].record.id, "m2");
    EXPECT_EQ(matches[2].record.id, "m1");
    // The rating before m2 equals the one after the first m1, so the replayed m1 did not move it a
    // second time.
    EXPECT_EQ(matches[1].before[0], afterM1);
    EXPECT_EQ(store_->GetPlayer(a_)->matches, 3);
}

// A server that starts while its database is down: results wait until it opens.
TEST_F(QueuedStoreTest, DatabaseOpenedLaterGetsTheResults) {
    // Both are shared with the queue's own thread, which calls the opening function again after
    // each failure.
    std::atomic<int> opens{0};
    std::atomic<bool> reachable{false};
    QueuedRecordStore queued(
        [&]() -> std::unique_ptr<RecordStore> {
            ++opens;
            if (!reachable) {
                throw RecordStoreError(RecordStoreError::Kind::Unavailable, "connection refused");
            }
            return OpenRecordStore(backend_.spec);
        },
        JournalPath(), kFastRetry);
    queued.RecordMatch(Match("early", a_, b_, MatchResult::FirstWon));
    ASSERT_TRUE(WaitFor([&] { return opens > 2; }));
    // Reads can't be queued: with no store open yet they throw at once instead of blocking the
    // caller.
    EXPECT_THROW(queued.Leaderboard(5), RecordStoreError);
    EXPECT_FALSE(queued.WaitOpen(20ms));
    EXPECT_EQ(queued.QueueDepth(), 1u);
    // Set only after the failures were seen, so the same queue object has to recover by itself.
    reachable = true;
    EXPECT_TRUE(queued.WaitOpen(kWait));
    EXPECT_NO_THROW(queued.Leaderboard(5));
    ASSERT_TRUE(queued.Flush(kWait));
    EXPECT_EQ(queued.GetPlayer(a_)->matches, 1);
    EXPECT_EQ(queued.Leaderboard(5).size(), 2u);
}

TEST_F(QueuedStoreTest, ResultsTheDatabaseRefusesAreSetAsideNotLost) {
    // Cut off in the middle of a string, as a crash would leave it.
    const std::string torn = R"({"id":"half)";
    // The second player does not exist: with ids 1 and 2 the sum gives 53. The line reads back
    // well, and it is the database that refuses it.
    backend_.folder.Write("results.journal", ResultJournal::ToJson(Match("ghost", a_, a_ + b_ + 50,
                                                                         MatchResult::FirstWon)) +
                                                 "\n" + torn + "\n");
    QueuedRecordStore queued(store_, JournalPath(), kFastRetry);
    queued.RecordMatch(Match("real", a_, b_, MatchResult::FirstWon));
    // The refused match stands before the real one, so the flush succeeds only if it is moved out
    // of the way and not retried forever.
    ASSERT_TRUE(queued.Flush(kWait));
    EXPECT_EQ(store_->GetPlayer(a_)->matches, 1);
    // Both kinds of bad line end up in the same file: the match the database refused and the text
    // that could not be parsed.
    const std::string rejected = TempFolder::ReadFile(queued.RejectedPath());
    EXPECT_NE(rejected.find("\"ghost\""), std::string::npos) << rejected;
    EXPECT_NE(rejected.find(torn), std::string::npos) << rejected;
    // A record no database would take is refused at once, not queued.
    EXPECT_THROW(queued.RecordMatch(Match("self", a_, a_, MatchResult::FirstWon)),
                 RecordStoreError);
    // The match of a player against himself was refused before it reached the queue.
    EXPECT_EQ(queued.QueueDepth(), 0u);
}

// The real thing: PostgreSQL stopped while results come in, started again.
TEST(QueuedPostgresTest, StoppingTheDatabaseMidRunLosesNoResult) {
    PostgresBackend backend;
    std::string why;
    if (!backend.Prepare(why)) {
        GTEST_SKIP() << why;
    }
    TempFolder folder;
    auto postgres = std::shared_ptr<RecordStore>(OpenRecordStore(backend.spec));
    std::vector<PlayerId> ids;
    for (const char* name : {"P0", "P1", "P2"}) {
        ids.push_back(NewPlayer(*postgres, name));
    }
    // The pairs go round: match 0 is P0 against P1 and match 5 is P2 against P0. The id comes from
    // the number, so the same match always has the same id.
    auto match = [&](int i) {
        return Match("pg" + std::to_string(i), ids[static_cast<std::size_t>(i % 3)],
                     ids[static_cast<std::size_t>((i + 1) % 3)], MatchResult::FirstWon);
    };
    const auto journal = folder / "results.journal";
    {
        QueuedRecordStore queued(postgres, journal, kFastRetry);
        for (int i = 0; i < 5; ++i) {
            queued.RecordMatch(match(i));
        }
        ASSERT_TRUE(queued.Flush(kWait));
        // The queue's store keeps its connection object through this stop and must find the server
        // again later.
        ASSERT_TRUE(backend.cluster->Stop());
        for (int i = 5; i < 15; ++i) {
            EXPECT_EQ(queued.RecordMatch(match(i)), RecordOutcome::Queued);
        }
        // Long enough for several tries at a pause of 20 ms, all against a stopped server; matches
        // 5 to 14 must still be waiting.
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(queued.QueueDepth(), 10u);
        ASSERT_TRUE(backend.cluster->Start());
        // Half written by this object, the rest by the next one, from the journal.
        for (int i = 15; i < 20; ++i) {
            queued.RecordMatch(match(i));
        }
        // Needs the store to connect again by itself, since the queue still holds the object that
        // was opened before the stop.
        ASSERT_TRUE(queued.Flush(kWait));
        ASSERT_TRUE(backend.cluster->Stop());
        // These five can't be delivered any more, so they reach the next queue only through the
        // journal.
        for (int i = 20; i < 25; ++i) {
            queued.RecordMatch(match(i));
        }
    }
    {
        // A restart while the database is still down: it opens when the database is back.
        QueuedRecordStore queued([&] { return OpenRecordStore(backend.spec); }, journal,
                                 kFastRetry);
        // Matches 20 to 24, read from the journal by the constructor with no database to ask.
        EXPECT_EQ(queued.QueueDepth(), 5u);
        queued.RecordMatch(match(25));
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(queued.QueueDepth(), 6u);
        ASSERT_TRUE(backend.cluster->Start());
        // Covers two steps: the store has to open first, and then the six results are written.
        ASSERT_TRUE(queued.Flush(kWait));
    }
    // A new store, so the counts come from the database and not from an object that lived through
    // the outages.
    auto fresh = OpenRecordStore(backend.spec);
    int total = 0;
    std::set<std::string> seen;
    for (const PlayerId id : ids) {
        const auto matches = fresh->LastMatches(id, 100);
        // The counter kept with the player must agree with the matches actually stored.
        EXPECT_EQ(fresh->GetPlayer(id)->matches, static_cast<int>(matches.size()));
        total += static_cast<int>(matches.size());
        for (const StoredMatch& m : matches) {
            seen.insert(m.record.id);
        }
    }
    // Numbers 0 to 25 make 26 matches. The total would exceed 52 if one were stored twice, and the
    // set below would fall short of 26 if one were lost.
    EXPECT_EQ(total, 2 * 26);  // each match counted once for each of its two players
    EXPECT_EQ(seen.size(), 26u);
    EXPECT_FALSE(std::filesystem::exists(journal));
}

}  // namespace
