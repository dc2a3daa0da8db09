// Lasting players on the game server: identity tokens, reserved names, recorded and rated
// matches, the leaderboard and last matches, rated pairing and the metrics, against a real
// SQLite file through the result journal.

#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "metrics/MetricsHttpServer.h"
#include "records/QueuedRecordStore.h"
#include "server/ServerHarness.h"
#include "server/ServerStorage.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Makes a folder of its own for one test and deletes it with all its content at the end. The tests
// declare it before their stores, so it is destroyed after them, when the SQLite file and the
// journal are no longer in use.
class TempFolder {
  public:
    TempFolder() {
        // mkdtemp writes the chosen name over the six X's in place, so it needs a mutable string,
        // not a literal or a const path.
        std::string pattern = (fs::temp_directory_path() / "tolvena-records-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// A SQLite store whose writes of results fail while `down` (a database that is full or gone).
class FlakyStore final : public RecordStore {
  public:
    explicit FlakyStore(const fs::path& file)
        : store_(OpenRecordStore("sqlite:" + file.string())) {}

    NameClaim ClaimName(const TokenHash& hash, const std::string& name) override {
        return store_->ClaimName(hash, name);
    }
    std::optional<PlayerRecord> FindPlayer(const TokenHash& hash) override {
        return store_->FindPlayer(hash);
    }
    bool IsNameHeld(const std::string& name) override { return store_->IsNameHeld(name); }
    std::optional<PlayerRecord> GetPlayer(PlayerId id) override { return store_->GetPlayer(id); }
    RecordOutcome RecordMatch(const MatchRecord& match) override {
        // Just this call looks at `down`: claims and look-ups go on working, so a test can pair
        // players and read the store back while results are failing.
        if (down) {
            throw RecordStoreError(RecordStoreError::Kind::Unavailable, "database is down");
        }
        return store_->RecordMatch(match);
    }
    std::vector<LeaderboardEntry> Leaderboard(int top) override { return store_->Leaderboard(top); }
    std::optional<LeaderboardEntry> PlaceOf(PlayerId id) override { return store_->PlaceOf(id); }
    std::vector<StoredMatch> LastMatches(PlayerId id, int count) override {
        return store_->LastMatches(id, count);
    }
    int SchemaVersion() override { return store_->SchemaVersion(); }

    // Atomic because the test flips it while the queue's writer thread may be inside RecordMatch.
    std::atomic<bool> down{false};

  private:
    std::unique_ptr<RecordStore> store_;
};

// With 10 ms between attempts the bounded waits of the tests cover many retries: a Flush of 100 ms
// leaves room for several failed writes.
QueuedRecordStore::Options FastRetry() {
    QueuedRecordStore::Options options;
    options.retryInterval = 10ms;
    return options;
}

// A store that opens its database on its writer thread, once it is open (bounded).
std::shared_ptr<QueuedRecordStore> OpenedQueue(const fs::path& file, const fs::path& journal) {
    // The path is captured by value because the opener runs on the store's writer thread, which
    // may still be trying after this function has given up and returned.
    auto store = std::make_shared<QueuedRecordStore>(
        [file] { return OpenRecordStore("sqlite:" + file.string()); }, journal, FastRetry());
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < until) {
        // SchemaVersion is the probe: it throws RecordStoreError until the database is open, and
        // its value is of no interest here.
        try {
            (void)store->SchemaVersion();
            return store;
        } catch (const RecordStoreError&) {
            std::this_thread::sleep_for(1ms);
        }
    }
    // A non-fatal failure, since the fatal gtest macros return without a value and cannot be used
    // in a function that returns one. The caller still gets a store, and the test is marked as
    // failed.
    ADD_FAILURE() << "the database did not open";
    return store;
}

// Puts the store behind a ServerRecords, the form in which the server takes it. Without the second
// argument the settings carry no metrics.
GameServerSettings WithRecords(std::shared_ptr<RecordStore> store,
                               std::shared_ptr<ServerMetrics> metrics = nullptr) {
    GameServerSettings settings;
    settings.records = std::make_shared<ServerRecords>(std::move(store));
    settings.metrics = std::move(metrics);
    return settings;
}

// A server with records, and the steps of the lobby.
class RecordsServer {
  public:
    // `records` is copied from the settings before they are moved into the harness. This relies on
    // `records` being declared before `harness`, as members are initialized in the order of
    // declaration.
    explicit RecordsServer(GameServerSettings settings)
        : records(settings.records), harness(std::move(settings)) {}

    // Pumps until the records have answered every look-up (bounded).
    void Pump() {
        // Answers to look-ups arrive from the store with a delay, so one pass is not enough. The
        // loop uses real time, apart from the time that Advance moves, and gives up after 5 s.
        const auto until = std::chrono::steady_clock::now() + 5s;
        do {
            harness.Pump();
            if (!records->Pending()) {
                // One more pass once nothing is pending, so that what the last answers set off
                // reaches the clients before the test looks at them.
                harness.Pump();
                return;
            }
            std::this_thread::sleep_for(1ms);
        } while (std::chrono::steady_clock::now() < until);
        FAIL() << "the records did not answer";
    }

    // A protocol-2 client that sent Identity with `token` ("" for a new device).
    TestClient& Identified(const std::string& token) {
        // Tests hold on to the returned reference while further clients connect, so the harness
        // has to keep its clients at stable addresses.
        TestClient& client = harness.ConnectVersion2();
        client.Send(Msg(NetworkTags::Identity).Text(token));
        Pump();
        return client;
    }

    // Asks for a match under `name`. The name is checked against the records first, hence the
    // wait. Afterwards the client is queued, paired or refused with an ErrorMatch, which LastError
    // reads.
    void Ready(TestClient& client, const std::string& name) {
        client.Send(Msg(NetworkTags::Player_Ready).Text(name));
        Pump();
    }

    std::shared_ptr<ServerRecords> records;
    ServerHarness harness;
};

// The fields of the server's Identity message in the order they are read. The token is empty when
// a known token was sent, because no new one is issued then.
struct IdentityAnswer {
    std::string token;
    int rating = 0, deviation = 0, matches = 0, wins = 0;
};

// Takes the newest Identity message of the client apart. If there is none, the failure is recorded
// and an empty answer returned, so the caller goes on without a null pointer.
IdentityAnswer ReadIdentity(const TestClient& client) {
    const Received* answer = client.Last(NetworkTags::Identity);
    EXPECT_NE(answer, nullptr);
    if (answer == nullptr) {
        return {};
    }
    NetDataReader fields = answer->Fields();
    IdentityAnswer out;
    out.token = fields.GetString();
    out.rating = fields.GetInt();
    out.deviation = fields.GetInt();
    out.matches = fields.GetInt();
    out.wins = fields.GetInt();
    EXPECT_FALSE(fields.Failed());
    return out;
}

// The code in the client's newest ErrorMatch, or -1 when it has received none, which the tests use
// to show that a name was accepted.
int LastError(const TestClient& client) {
    const Received* error = client.Last(NetworkTags::ErrorMatch);
    return error == nullptr ? -1 : error->Fields().GetInt();
}

// Look-ups go by the hash of the token, so the text sent to the client must be hashed first. An
// unknown token fails the test and gives 0.
PlayerId PlayerOfToken(RecordStore& store, const std::string& token) {
    const auto player = store.FindPlayer(IdentityToken::Hash(token));
    EXPECT_TRUE(player.has_value());
    return player ? player->id : 0;
}

// Two new players "Ana" and "Beto" paired; returns their tokens.
std::pair<std::string, std::string> PairNewPlayers(RecordsServer& server, TestClient*& ana,
                                                   TestClient*& beto) {
    // Both connect with an empty token and so get a new one each. Ana asks for a match first and
    // waits in the queue. Beto's request then finds her, which puts her in seat 0. With two fresh
    // ratings there is no distance to hold the pairing back.
    ana = &server.Identified("");
    beto = &server.Identified("");
    server.Ready(*ana, "Ana");
    server.Ready(*beto, "Beto");
    return {ReadIdentity(*ana).token, ReadIdentity(*beto).token};
}

}  // namespace

// Runs two servers one after the other on the same file and journal. The first issues the tokens
// and records a match that Ana concedes; the second must recognize her by token alone and show the
// rating, the history and the leaderboard that the first one left.
TEST(ServerRecords, IdentifiedPlayerKeepsTokenRatingAndHistoryAcrossARestart) {
    TempFolder folder;
    const fs::path file = folder.path / "records.sqlite";
    const Glicko2Rating fresh;
    // The expected ratings come from the same rating function, applied to two default ratings with
    // the second player winning. The test thus checks that the right players and result reach it,
    // and holds no figures of its own.
    const auto expected = RateMatch(Glicko2(), {fresh, fresh}, MatchResult::SecondWon);
    // Declared outside the block because the token has to outlive the first server, as it would on
    // the player's device.
    std::string anaToken;
    {
        auto store = OpenedQueue(file, folder.path / "results.journal");
        RecordsServer server(WithRecords(store));
        TestClient* ana = nullptr;
        TestClient* beto = nullptr;
        std::string betoToken;
        std::tie(anaToken, betoToken) = PairNewPlayers(server, ana, beto);

        const IdentityAnswer first = ReadIdentity(*ana);
        EXPECT_TRUE(IdentityToken::IsWellFormed(first.token));
        EXPECT_NE(first.token, betoToken);
        EXPECT_EQ(first.rating, 1500);
        EXPECT_EQ(first.deviation, 350);
        EXPECT_EQ(first.matches, 0);
        ASSERT_NE(ana->Last(NetworkTags::GameSetup), nullptr);

        // Ana, in seat 0 (queued first), concedes: a decided match.
        ana->Send(Msg(NetworkTags::ErrorMatch));
        server.Pump();
        ASSERT_NE(ana->Last(NetworkTags::EndMatch), nullptr);
        // The result is written by the queue's writer thread. Without waiting for it here, the
        // reads below could come before the match is stored.
        ASSERT_TRUE(store->Flush(5s));

        const PlayerId anaId = PlayerOfToken(*store, anaToken);
        const PlayerId betoId = PlayerOfToken(*store, betoToken);
        const auto matches = store->LastMatches(anaId, 10);
        ASSERT_EQ(matches.size(), 1u);
        // The players are stored by seat, so Ana comes first and her concession reads as
        // SecondWon.
        EXPECT_EQ(matches[0].record.players, (std::array<PlayerId, 2>{anaId, betoId}));
        EXPECT_EQ(matches[0].record.result, MatchResult::SecondWon);
        EXPECT_EQ(matches[0].record.ending, MatchEnding::Concession);
        ASSERT_EQ(matches[0].record.rounds.size(), 1u);
        // A conceded round has no close, yet it is still recorded with the commitment to its deck.
        EXPECT_FALSE(matches[0].record.rounds[0].close.has_value());
        EXPECT_EQ(matches[0].record.rounds[0].deckCommitment.size(), 64u);
        EXPECT_EQ(store->LastMatches(betoId, 10).size(), 1u);
        // The store keeps fractions of the rating, so the comparison is nearly exact. The messages
        // to clients carry whole numbers, which is why the checks after the restart round with
        // lround.
        EXPECT_NEAR(store->GetPlayer(anaId)->rating.rating, expected[0].rating, 1e-6);
        EXPECT_NEAR(store->GetPlayer(betoId)->rating.rating, expected[1].rating, 1e-6);
        EXPECT_NEAR(store->GetPlayer(betoId)->rating.deviation, expected[1].deviation, 1e-6);
    }

    // A new server on the same file.
    auto store = OpenedQueue(file, folder.path / "results.journal");
    RecordsServer server(WithRecords(store));
    TestClient& ana = server.Identified(anaToken);
    const IdentityAnswer back = ReadIdentity(ana);
    EXPECT_EQ(back.token, "");  // nothing new issued
    EXPECT_EQ(back.rating, static_cast<int>(std::lround(expected[0].rating)));
    EXPECT_EQ(back.deviation, static_cast<int>(std::lround(expected[0].deviation)));
    EXPECT_EQ(back.matches, 1);
    EXPECT_EQ(back.wins, 0);
    // Her matches are known from the token alone, before she asks for a match.
    ana.Send(Msg(NetworkTags::LastMatches));
    server.Pump();
    ASSERT_NE(ana.Last(NetworkTags::LastMatches), nullptr);
    EXPECT_EQ(ana.Last(NetworkTags::LastMatches)->Fields().GetInt(), 1);

    server.Ready(ana, "Ana");
    EXPECT_EQ(LastError(ana), -1);  // her own name
    ana.Send(Msg(NetworkTags::LastMatches));
    ana.Send(Msg(NetworkTags::Leaderboard));
    server.Pump();

    const Received* last = ana.Last(NetworkTags::LastMatches);
    ASSERT_NE(last, nullptr);
    // The reads must follow the order of the message: the number of matches, then for the match
    // the opponent's name, whether she won, how it ended, two numbers that are 0 here, and her
    // rating.
    NetDataReader history = last->Fields();
    EXPECT_EQ(history.GetInt(), 1);
    EXPECT_EQ(history.GetString(), "Beto");
    EXPECT_FALSE(history.GetBool());
    EXPECT_EQ(history.GetInt(), static_cast<int>(MatchEnd::Concession));
    EXPECT_EQ(history.GetInt(), 0);
    EXPECT_EQ(history.GetInt(), 0);
    EXPECT_EQ(history.GetInt(), static_cast<int>(std::lround(expected[0].rating)));
    EXPECT_FALSE(history.Failed());

    const Received* board = ana.Last(NetworkTags::Leaderboard);
    ASSERT_NE(board, nullptr);
    NetDataReader top = board->Fields();
    // Each row takes four reads, a name and three numbers. Beto leads because he won the one
    // match.
    ASSERT_EQ(top.GetInt(), 2);
    EXPECT_EQ(top.GetString(), "Beto");
    EXPECT_EQ(top.GetInt(), static_cast<int>(std::lround(expected[1].rating)));
    EXPECT_EQ(top.GetInt(), static_cast<int>(std::lround(expected[1].deviation)));
    EXPECT_EQ(top.GetInt(), 1);
    EXPECT_EQ(top.GetString(), "Ana");
    // Steps over the three numbers of Ana's row. The next read must land on what follows the rows:
    // the place and rating of the player who asked.
    top.GetInt();
    top.GetInt();
    top.GetInt();
    EXPECT_EQ(top.GetInt(), 2);  // her place
    EXPECT_EQ(top.GetInt(), static_cast<int>(std::lround(expected[0].rating)));
    EXPECT_FALSE(top.Failed());
}

// Plays a short scripted round to a close and compares the stored record with it. The script
// depends on the fixed order of the deck and on Ana sitting in seat 0.
TEST(ServerRecords, AMatchWonOnPointsIsRecordedWithItsRoundsAndCloses) {
    TempFolder folder;
    auto store = OpenedQueue(folder.path / "r.sqlite", folder.path / "results.journal");
    RecordsServer server(WithRecords(store));
    TestClient* ana = nullptr;
    TestClient* beto = nullptr;
    const std::string anaToken = PairNewPlayers(server, ana, beto).first;
    // Decks in build order, seat 1 deals: Ana (seat 0) holds 1O-7O, the stock starts 4C 5C 6C.
    NetDataReader setup = ana->Last(NetworkTags::GameSetup)->Fields();
    // Reads past the fields that come before the commitment. A field added or moved ahead of it in
    // GameSetup shifts the reads and has to be followed here.
    setup.GetBool();
    setup.GetStringArray();
    setup.GetString();
    for (int i = 0; i < 6; ++i) {
        setup.GetInt();
    }
    setup.GetString();
    const std::string commitment = setup.GetString();
    // Ana draws 4C and discards it, Beto does the same with 5C, and Ana's second draw is 6C. She
    // still holds her run 1O-7O untouched and closes on it.
    ana->Send(Msg(NetworkTags::PickDeckCard));
    ana->Send(Msg(NetworkTags::PlayCard).Text("4C"));
    beto->Send(Msg(NetworkTags::PickDeckCard));
    beto->Send(Msg(NetworkTags::PlayCard).Text("5C"));
    ana->Send(Msg(NetworkTags::PickDeckCard));
    ana->Send(Msg(NetworkTags::Close).Int(2));
    server.Pump();
    // Sent after a pump of its own, so that the server has dealt with the close before it is told
    // to finish it.
    ana->Send(Msg(NetworkTags::FinishClose));
    server.Pump();
    ASSERT_NE(ana->Last(NetworkTags::EndMatch), nullptr);
    ASSERT_TRUE(ana->Last(NetworkTags::EndMatch)->Fields().GetBool());
    ASSERT_TRUE(store->Flush(5s));

    const auto matches = store->LastMatches(PlayerOfToken(*store, anaToken), 10);
    ASSERT_EQ(matches.size(), 1u);
    const MatchRecord& record = matches[0].record;
    EXPECT_EQ(record.result, MatchResult::FirstWon);
    EXPECT_EQ(record.ending, MatchEnding::Points);
    ASSERT_EQ(record.rounds.size(), 1u);
    EXPECT_EQ(record.rounds[0].close, CloseKind::RunColor);
    // Seats are the indexes here: 0 is Ana, who closed, and the entry of seat 1 holds Beto's
    // points.
    EXPECT_EQ(record.rounds[0].closer, 0);
    EXPECT_EQ(record.rounds[0].points[1], 101);
    // The stored commitment must be the very text the client was given at the start, so that the
    // record can be matched with what the player saw.
    EXPECT_EQ(record.rounds[0].deckCommitment, commitment);
}

// Here the store is used directly, without the queue. Four requests for a name follow one another,
// and the counts of matches and waiting players show after each whether it had an effect.
TEST(ServerRecords, ANameBelongsToOneTokenAndTheRefusedPlayerStays) {
    TempFolder folder;
    RecordsServer server(
        WithRecords(OpenRecordStore("sqlite:" + (folder.path / "r.sqlite").string())));
    TestClient& ana = server.Identified("");
    server.Ready(ana, "Ana");
    TestClient& other = server.Identified("");
    server.Ready(other, "Ana");
    EXPECT_EQ(LastError(other), static_cast<int>(ServerError::NameTaken));
    EXPECT_TRUE(other.connected);
    EXPECT_EQ(server.harness.Server().MatchCount(), 0);
    // The one waiting is Ana; the refused player was not queued under any name.
    EXPECT_EQ(server.harness.Server().WaitingCount(), 1);

    // The same session may try again. The free name is accepted, and the player is paired with the
    // waiting Ana at once.
    server.Ready(other, "Otra");
    EXPECT_EQ(server.harness.Server().MatchCount(), 1);

    // A session without identity cannot take a reserved name either; a free one it may use,
    // unrated.
    TestClient& anonymous = server.harness.ConnectVersion2();
    server.Ready(anonymous, "Ana");
    EXPECT_EQ(LastError(anonymous), static_cast<int>(ServerError::NameTaken));
    EXPECT_TRUE(anonymous.connected);
    // Ana and Otra have left the queue for their match, so 0 shows that the anonymous player was
    // not let in.
    EXPECT_EQ(server.harness.Server().WaitingCount(), 0);
    server.Ready(anonymous, "Nadie");
    EXPECT_EQ(server.harness.Server().WaitingCount(), 1);
}

TEST(ServerRecords, MalformedOrLateIdentityIsAViolation) {
    TempFolder folder;
    RecordsServer server(
        WithRecords(OpenRecordStore("sqlite:" + (folder.path / "r.sqlite").string())));
    TestClient& bad = server.Identified("not-a-token");
    // A token of the wrong form is not treated as a new device: no answer comes and no token is
    // issued.
    EXPECT_EQ(bad.Last(NetworkTags::Identity), nullptr);
    TestClient& twice = server.Identified("");
    twice.Send(Msg(NetworkTags::Identity).Text(""));
    server.Pump();
    // Counts the answers in the whole inbox, because Last would look the same after one answer or
    // two. The first request is answered and the second is not.
    int answers = 0;
    for (const Received& r : twice.inbox) {
        answers += r.tag == NetworkTags::Identity ? 1 : 0;
    }
    EXPECT_EQ(answers, 1);
    // Protocol 1 sessions have no identity.
    TestClient& old = server.harness.Connect();
    old.Send(Msg(NetworkTags::Identity).Text(""));
    server.Pump();
    EXPECT_EQ(old.Last(NetworkTags::Identity), nullptr);
}

// The records outlive the server that asked them. The look-up is left open when the harness is
// destroyed, and its answer comes in while the test polls.
TEST(ServerRecords, AnswersForAServerThatStoppedAreDropped) {
    TempFolder folder;
    auto records = std::make_shared<ServerRecords>(
        OpenRecordStore("sqlite:" + (folder.path / "r.sqlite").string()));
    {
        GameServerSettings settings;
        settings.records = records;
        ServerHarness harness(settings);
        TestClient& client = harness.ConnectVersion2();
        client.Send(Msg(NetworkTags::Identity).Text(""));
        // Runs the server's side alone, without the wait of RecordsServer::Pump, which would let
        // the answer in before the server is gone.
        harness.PumpServer();  // asked, not answered yet
    }
    // Polls for the full 200 ms instead of stopping early, giving a late answer time to arrive. At
    // the end nothing may be pending, so the answer was taken and dropped.
    const auto until = std::chrono::steady_clock::now() + 200ms;
    while (std::chrono::steady_clock::now() < until) {
        records->Poll();  // must not reach the server that is gone
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_FALSE(records->Pending());
}

// Follows one result through an outage: the write fails, the journal keeps it, the server and its
// queue are destroyed, and a new queue on the same journal writes it. The FlakyStore lives through
// all of it and plays the database that stays in place.
TEST(ServerRecords, JournalKeepsAResultWhileTheDatabaseIsDownAndWritesItOnce) {
    TempFolder folder;
    const fs::path file = folder.path / "records.sqlite";
    const fs::path journal = folder.path / "results.journal";
    auto flaky = std::make_shared<FlakyStore>(file);
    auto metrics = std::make_shared<ServerMetrics>();
    std::string anaToken;
    {
        auto store = std::make_shared<QueuedRecordStore>(flaky, journal, FastRetry());
        RecordsServer server(WithRecords(store, metrics));
        TestClient* ana = nullptr;
        TestClient* beto = nullptr;
        anaToken = PairNewPlayers(server, ana, beto).first;
        flaky->down = true;
        // Beto, in seat 1, concedes, so the result to look for later is FirstWon, with a win for
        // Ana.
        beto->Send(Msg(NetworkTags::ErrorMatch));
        server.Pump();
        ASSERT_NE(ana->Last(NetworkTags::EndMatch), nullptr);
        // False means that the result was still unwritten when the time ran out. The match itself
        // has ended for the players all the same.
        EXPECT_FALSE(store->Flush(100ms));
        EXPECT_EQ(store->QueueDepth(), 1u);
        // Lets the server take one more step, so that the gauge shows the current depth of the
        // queue.
        server.harness.Advance(1ms);
        EXPECT_EQ(metrics->databaseQueueDepth.Value(), 1);
        EXPECT_TRUE(fs::exists(journal));
        // The server stops while the database is still down.
    }
    // Reads past the queue, straight from the database: Ana is known there, but her match is not.
    const PlayerId anaId = PlayerOfToken(*flaky, anaToken);
    EXPECT_TRUE(flaky->LastMatches(anaId, 10).empty());

    flaky->down = false;
    // Nothing is handed to this queue. The result it writes can come from the journal alone.
    QueuedRecordStore restarted(flaky, journal, FastRetry());
    ASSERT_TRUE(restarted.Flush(5s));
    const auto matches = flaky->LastMatches(anaId, 10);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].record.result, MatchResult::FirstWon);
    // One match and one win, although the write was tried before the restart and again after it:
    // the result counted once.
    EXPECT_EQ(flaky->GetPlayer(anaId)->matches, 1);
    EXPECT_EQ(flaky->GetPlayer(anaId)->wins, 1);
    // The journal is gone once its last result is in the database.
    EXPECT_FALSE(fs::exists(journal));
}

TEST(ServerRecords, MetricsAreServedWithTheMatchFigures) {
    TempFolder folder;
    auto metrics = std::make_shared<ServerMetrics>();
    RecordsServer server(
        WithRecords(OpenRecordStore("sqlite:" + (folder.path / "r.sqlite").string()), metrics));
    // The callback holds its own share of the metrics and renders them for each request, so a
    // scrape shows the figures of that moment.
    MetricsHttpServer http([metrics] { return metrics->Render(); });
    // Port 0 lets the system pick a free port, and Start returns the one chosen. Runs side by side
    // do not clash.
    const int port = http.Start("127.0.0.1", 0);

    TestClient& refused = server.harness.ConnectVersion2();
    server.Ready(refused, "");  // an invalid name
    TestClient* ana = nullptr;
    TestClient* beto = nullptr;
    PairNewPlayers(server, ana, beto);
    server.harness.Advance(1ms);
    EXPECT_EQ(metrics->matchesRunning.Value(), 1);

    // The non-dealer draws and discards the card drawn: two moves relayed.
    const bool anaDeals = ana->Last(NetworkTags::GameSetup)->Fields().GetBool();
    TestClient& mover = anaDeals ? *beto : *ana;
    mover.Send(Msg(NetworkTags::PickDeckCard));
    server.Pump();
    // The server's reply names the card drawn. Discarding that same card is a valid move whatever
    // the rest of the hand is.
    const std::string drawn = mover.Last(NetworkTags::PickDeckCard)->Fields().GetString();
    mover.Send(Msg(NetworkTags::PlayCard).Text(drawn));
    server.Pump();
    // Conceding ends the match, so the gauge of running matches falls from 1 to 0, while the total
    // of moves stays at 2.
    mover.Send(Msg(NetworkTags::ErrorMatch));
    server.harness.Advance(1ms);

    httplib::Client client("127.0.0.1", port);
    const auto res = client.Get("/metrics");
    ASSERT_TRUE(res);
    const std::string& text = res->body;
    // The line break at the end of each text matters: without it, a value of 2 would also be found
    // in 20.
    for (const char* line :
         {"tolvena_matches_running 0\n", "tolvena_players_waiting 0\n",
          "tolvena_moves_relayed_total 2\n", "tolvena_refusals_total{reason=\"invalid_name\"} 1\n",
          "tolvena_relay_latency_seconds_count 2\n", "tolvena_database_queue_depth 0\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "in\n" << text;
    }
    http.Stop();
}

// Seeds ratings through recorded matches, then lets four players ask at chosen moments. The clock
// moves by Advance, so the 3 s limit is tested to the millisecond.
TEST(ServerRecords, PairsSimilarRatingsFirstButNobodyWaitsLongerThanTheLimit) {
    TempFolder folder;
    auto store = std::shared_ptr<RecordStore>(
        OpenRecordStore("sqlite:" + (folder.path / "r.sqlite").string()));
    // Strong and Near each beat someone four times; Weak lost four times; Fresh is new.
    enum { Strong, Weak, Near, Fresh, Other };
    const std::array<std::string, 5> names = {"Strong", "Weak", "Near", "Fresh", "Other"};
    std::array<std::string, 5> tokens;
    std::array<PlayerId, 5> ids{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        tokens[i] = IdentityToken::Generate();
        // Claiming a name for a new token creates the player and returns the id that the seeded
        // matches need.
        ids[i] = store->ClaimName(IdentityToken::Hash(tokens[i]), names[i]).player;
    }
    for (int m = 0; m < 4; ++m) {
        for (auto [winner, loser] : {std::pair{Strong, Weak}, std::pair{Near, Other}}) {
            MatchRecord record;
            // Each match needs an id of its own. Round 2 won by Near, for example, gives
            // "seed-2-2", and no two of the eight are alike.
            record.id = "seed-" + std::to_string(m) + "-" + std::to_string(winner);
            record.players = {ids[winner], ids[loser]};
            record.result = MatchResult::FirstWon;
            ASSERT_EQ(store->RecordMatch(record), RecordOutcome::Recorded);
        }
    }
    RecordsServer server(WithRecords(store));
    std::array<TestClient*, 4> clients{};
    for (std::size_t i = 0; i < clients.size(); ++i) {
        clients[i] = &server.Identified(tokens[i]);
    }
    auto paired = [&](int who) { return clients[who]->Last(NetworkTags::GameSetup) != nullptr; };
    GameServer& game = server.harness.Server();
    server.Ready(*clients[Strong], "Strong");
    server.Ready(*clients[Weak], "Weak");
    EXPECT_EQ(game.MatchCount(), 0);  // too far apart to be paired at once
    server.harness.Advance(1000ms);
    // Near won as often as Strong, against an equally new opponent, so their ratings agree. They
    // are paired although Weak has been waiting as long as Strong.
    server.Ready(*clients[Near], "Near");
    EXPECT_EQ(game.MatchCount(), 1);
    EXPECT_TRUE(paired(Strong));
    EXPECT_TRUE(paired(Near));
    EXPECT_FALSE(paired(Weak));

    server.Ready(*clients[Fresh], "Fresh");
    // Weak asked at 0 ms and has now waited 1000 + 1999 = 2999 ms. One millisecond short of the
    // limit, Fresh is still too far away in rating.
    server.harness.Advance(1999ms);
    EXPECT_EQ(game.MatchCount(), 1);
    server.harness.Advance(1ms);  // Weak has waited 3 s: paired with the next one
    EXPECT_EQ(game.MatchCount(), 2);
    EXPECT_TRUE(paired(Weak));
    EXPECT_TRUE(paired(Fresh));
}
