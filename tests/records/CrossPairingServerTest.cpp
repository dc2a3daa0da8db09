// The game server's side of pairing across processes, on a real PostgreSQL: the test plays the
// other process through the shared tables.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/Log.h"
#include "records/IdentityToken.h"
#include "records/PairingBoard.h"
#include "records/PostgresCluster.h"
#include "records/PostgresRecordStore.h"
#include "server/ServerHarness.h"

namespace {

using namespace std::chrono_literals;

// The process name under which the test writes and reads the shared tables. It has to differ from
// the server's own Process(), because claims and tickets are looked up by process.
constexpr const char* kOther = "other-process";

class CrossPairingServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        PostgresCluster* cluster = PostgresCluster::Shared(why);
        if (cluster == nullptr) {
            GTEST_SKIP() << why;
        }
        const std::string url = cluster->CreateDatabase();
        ASSERT_FALSE(url.empty());
        db_ = ConnectPostgres(url);
        // Creating the tables here lets the tests query them from their first step, whenever the
        // server's own connection is ready.
        MigratePairingTables(*db_);
        CrossPairing::Settings settings;
        settings.database = url;
        // This address comes back as hostAddress in a claim made by the server.
        settings.publicAddress = "127.0.0.1:15500";
        pairing_ = std::make_shared<CrossPairing>(settings);
        GameServerSettings server;
        server.crossPairing = pairing_;
        h_ = std::make_unique<ServerHarness>(server);
    }

    // Pumps the server (its clock moving on by `step` each time) until `done` or 5 s pass.
    template <class Pred>
    bool PumpUntil(Pred done, std::chrono::milliseconds step = 0ms) {
        // The limit runs on the real clock while `step` moves the server's clock. With 100 ms
        // steps and 2 ms sleeps, server time passes up to about 50 times faster, so waits of
        // several seconds end quickly; with the default step the server's clock stands still.
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) {
                return false;
            }
            h_->Advance(step);
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    // Callers keep the returned reference while they connect more clients, so it has to stay valid
    // as the harness grows.
    TestClient& Waiting(const std::string& name) {
        TestClient& client = h_->ConnectVersion2();
        client.Send(Msg(NetworkTags::Player_Ready).Text(name));
        h_->Pump();
        return client;
    }

    // The condition becomes part of the SQL text as it stands; "TRUE" counts the whole list,
    // claimed or not.
    std::int64_t Rows(const std::string& where) {
        return SqlInt(
            db_->Query("SELECT COUNT(*) FROM waiting_players WHERE " + where, {}).at(0).at(0));
    }

    // The other process's player waiting longest, claimed by the server's lone player.
    ClaimNotice OtherPlayerClaimed(const std::string& name) {
        // A player must already be waiting on the server. The 100 ms steps carry that player past
        // the time alone, after which the server looks for an opponent and finds this row.
        WaitingPlayer other;
        other.name = name;
        other.localKey = 7;
        SharedWaitingList(*db_, kOther).Publish(other, "127.0.0.1:15600");
        EXPECT_TRUE(
            PumpUntil([&] { return !SharedWaitingList(*db_, kOther).Claims().empty(); }, 100ms));
        const auto claims = SharedWaitingList(*db_, kOther).Claims();
        // On a timeout the failure is already reported, and the empty notice avoids reading the
        // first element of an empty list.
        return claims.empty() ? ClaimNotice{} : claims[0];
    }

    // Ana, waiting here, goes on the list; the other process's lone player, newer, claims her
    // for a match it hosts at `address` (slot 42).
    void ClaimedByOther(const std::string& address) {
        // Ana's row has to exist before Berta's is published, otherwise Berta would not be the
        // newer of the two.
        ASSERT_TRUE(PumpUntil([&] { return Rows("name = 'Ana'") == 1; }, 100ms));
        SharedWaitingList other(*db_, kOther);
        WaitingPlayer berta;
        berta.name = "Berta";
        const std::int64_t own = other.Publish(berta, "127.0.0.1:15600");
        // A claim skips rows the server holds locked at that moment (its heartbeat, its own
        // claim attempt): the other process tries again, as it would on its next pass.
        ASSERT_TRUE(PumpUntil([&] { return other.Claim(own, 2, address, 42).has_value(); }));
    }

    // Members are destroyed in reverse order: the harness with its server first, then the pairing,
    // and this connection last.
    std::unique_ptr<SqlConnection> db_;
    std::shared_ptr<CrossPairing> pairing_;
    std::unique_ptr<ServerHarness> h_;
};

TEST_F(CrossPairingServerTest, LonePlayerGoesOnTheListOnlyAfterWaitingAlone) {
    Waiting("Ana");
    h_->Advance(1000ms);
    std::this_thread::sleep_for(50ms);
    h_->Pump();
    EXPECT_EQ(Rows("name = 'Ana'"), 0);
    ASSERT_TRUE(PumpUntil([&] { return Rows("name = 'Ana'") == 1; }, 100ms));
    // A second player here: Ana is taken off the list and the two play here at once.
    TestClient& luis = Waiting("Luis");
    // No step is given, so the match has to start without the server's clock moving on.
    ASSERT_TRUE(PumpUntil([&] { return luis.Last(NetworkTags::GameSetup) != nullptr; }));
    EXPECT_EQ(Rows("TRUE"), 0);
    EXPECT_EQ(h_->Server().MatchCount(), 1);
}

TEST_F(CrossPairingServerTest, HostSeatsTheTicketsPlayerOnceAgainstItsLonePlayer) {
    TestClient& ana = Waiting("Ana");
    const ClaimNotice claim = OtherPlayerClaimed("Berta");
    // The claiming side hosts: the notice names this server, and Berta is to come here with a
    // ticket.
    EXPECT_EQ(claim.hostProcess, pairing_->Process());
    EXPECT_EQ(claim.hostAddress, "127.0.0.1:15500");
    // Ana waits for her opponent: not paired with a newcomer meanwhile.
    TestClient& luis = Waiting("Luis");
    h_->Pump();
    EXPECT_EQ(h_->Server().MatchCount(), 0);

    const std::string ticket = TicketBook::NewTicket();
    ASSERT_TRUE(TicketBook(*db_).Issue(ticket, claim));
    TestClient& berta = h_->ConnectVersion2();
    berta.Send(Msg(NetworkTags::Ticket).Text(ticket));
    ASSERT_TRUE(PumpUntil([&] { return berta.Last(NetworkTags::Ticket) != nullptr; }));
    // The answer holds a flag and then a number, read in that order: true and 0 for a seat, false
    // and the TicketRefusal otherwise.
    NetDataReader answer = berta.Last(NetworkTags::Ticket)->Fields();
    EXPECT_TRUE(answer.GetBool());
    EXPECT_EQ(answer.GetInt(), 0);
    // Nothing is pumped after the answer arrived, so both players' setups must have been sent by
    // then.
    ASSERT_NE(berta.Last(NetworkTags::GameSetup), nullptr);
    ASSERT_NE(ana.Last(NetworkTags::GameSetup), nullptr);
    EXPECT_NE(berta.Last(NetworkTags::ResumeToken), nullptr);
    EXPECT_EQ(luis.Last(NetworkTags::GameSetup), nullptr);
    EXPECT_EQ(h_->Server().MatchCount(), 1);

    // The same ticket again: already used.
    TestClient& again = h_->ConnectVersion2();
    again.Send(Msg(NetworkTags::Ticket).Text(ticket));
    ASSERT_TRUE(PumpUntil([&] { return again.Last(NetworkTags::Ticket) != nullptr; }));
    NetDataReader refused = again.Last(NetworkTags::Ticket)->Fields();
    EXPECT_FALSE(refused.GetBool());
    EXPECT_EQ(refused.GetInt(), static_cast<std::int32_t>(TicketRefusal::Used));
    EXPECT_EQ(again.Last(NetworkTags::GameSetup), nullptr);
}

TEST_F(CrossPairingServerTest, TicketWithAPlayerTheRulesRefuseSeatsNobody) {
    Waiting("Ana");
    const ClaimNotice claim = OtherPlayerClaimed("Berta");
    const std::string ticket = TicketBook::NewTicket();
    ASSERT_TRUE(TicketBook(*db_).Issue(ticket, claim));
    // The ticket is changed after it was issued, so its text is still known and only the name can
    // cause the refusal. The fresh database holds this one ticket, so no WHERE is needed.
    db_->Query("UPDATE pairing_tickets SET name = $1", {std::string("Bad;name\n")});
    TestClient& berta = h_->ConnectVersion2();
    berta.Send(Msg(NetworkTags::Ticket).Text(ticket));
    ASSERT_TRUE(PumpUntil([&] { return berta.Last(NetworkTags::Ticket) != nullptr; }));
    NetDataReader answer = berta.Last(NetworkTags::Ticket)->Fields();
    EXPECT_FALSE(answer.GetBool());
    EXPECT_EQ(answer.GetInt(), static_cast<std::int32_t>(TicketRefusal::Invalid));
    EXPECT_EQ(h_->Server().MatchCount(), 0);
}

TEST_F(CrossPairingServerTest, ClaimedPlayerIsRedirectedWithATicketOnlyTheHostCanUse) {
    std::vector<std::string> lines;
    const LogLevel level = Log::Level();
    // At Debug level the search for the ticket below covers the detailed lines too.
    Log::SetLevel(LogLevel::Debug);
    Log::SetSink([&lines](LogLevel, std::string_view line) { lines.emplace_back(line); });
    TestClient& ana = Waiting("Ana");
    ClaimedByOther("127.0.0.1:15600");
    ASSERT_TRUE(PumpUntil([&] { return ana.Last(NetworkTags::Redirect) != nullptr; }, 100ms));
    NetDataReader redirect = ana.Last(NetworkTags::Redirect)->Fields();
    EXPECT_EQ(redirect.GetString(), "127.0.0.1");
    EXPECT_EQ(redirect.GetInt(), 15600);
    const std::string ticket = redirect.GetString();
    EXPECT_TRUE(TicketBook::IsWellFormed(ticket));
    EXPECT_EQ(h_->Server().WaitingCount(), 0);
    EXPECT_EQ(Rows("TRUE"), 0);

    // The wrong process asks first: it gets Unknown, and the ticket is not used up, since the
    // right process is still accepted afterwards.
    EXPECT_EQ(TicketBook(*db_).Redeem(ticket, pairing_->Process()).outcome,
              TicketRedemption::Outcome::Unknown);
    const TicketRedemption taken = TicketBook(*db_).Redeem(ticket, kOther);
    EXPECT_EQ(taken.outcome, TicketRedemption::Outcome::Accepted);
    // The slot given in the other process's claim travels with the ticket, so the host can tell
    // which seat it is for.
    EXPECT_EQ(taken.slot, 42);
    EXPECT_EQ(taken.player.name, "Ana");
    Log::SetSink({});
    Log::SetLevel(level);
    // Without any captured line the loop below would pass without checking anything.
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find(ticket), std::string::npos) << line;
    }
}

TEST_F(CrossPairingServerTest, ClaimWithAnUnusableAddressRedirectsNobody) {
    TestClient& ana = Waiting("Ana");
    ClaimedByOther("0.0.0.0:15600");
    // The claimed row is dropped; Ana waits on, back on the list unclaimed.
    ASSERT_TRUE(PumpUntil([&] { return Rows("claimed_by IS NOT NULL") == 0; }, 100ms));
    // Both waits are needed: the claimed row also carries Ana's name, so this one alone could pass
    // before the claim was dropped.
    ASSERT_TRUE(PumpUntil([&] { return Rows("name = 'Ana'") == 1; }, 100ms));
    EXPECT_EQ(ana.Last(NetworkTags::Redirect), nullptr);
    EXPECT_EQ(h_->Server().WaitingCount(), 1);
    EXPECT_TRUE(db_->Query("SELECT 1 FROM pairing_tickets", {}).empty());
}

TEST_F(CrossPairingServerTest, HostWhoseTicketNeverComesPairsItsPlayerAgainWithinTheTicketsLife) {
    TestClient& ana = Waiting("Ana");
    // Berta's row is claimed, but nobody answers it (her process lost her).
    OtherPlayerClaimed("Berta");
    // Taken from the server's clock, which the steps move, so the ticket's life can pass without
    // waiting for it in real time.
    const auto claimedAt = h_->now;
    TestClient& luis = Waiting("Luis");
    ASSERT_TRUE(PumpUntil([&] { return h_->Server().MatchCount() == 1; }, 100ms));
    // The extra second leaves room for the 100 ms steps and for the passes the server needs to
    // pair the two.
    EXPECT_LE(h_->now - claimedAt, std::chrono::milliseconds(TicketBook::kLifeMilliseconds) + 1s);
    EXPECT_NE(ana.Last(NetworkTags::GameSetup), nullptr);
    EXPECT_NE(luis.Last(NetworkTags::GameSetup), nullptr);
}

TEST_F(CrossPairingServerTest, CleanStopTakesTheProcesssRowsOffTheList) {
    Waiting("Ana");
    ASSERT_TRUE(PumpUntil([&] { return Rows("name = 'Ana'") == 1; }, 100ms));
    WaitingPlayer berta;
    berta.name = "Berta";
    SharedWaitingList(*db_, kOther).Publish(berta, "127.0.0.1:15600");
    // The server goes first, then the fixture's own share of the pairing. The rows are counted
    // straight afterwards without pumping, so Ana's must be gone once both resets return, while
    // Berta's, owned by the other process, stays.
    h_.reset();
    pairing_.reset();
    EXPECT_EQ(Rows("name = 'Ana'"), 0);
    EXPECT_EQ(Rows("name = 'Berta'"), 1);
}

}  // namespace
