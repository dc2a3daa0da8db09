/*
 * Tests how server processes pair waiting players through shared PostgreSQL tables. One process
 * publishes a player's row, another claims it and names its own address and slot, and the owner
 * learns of that through Claims. The owner then issues a ticket, which removes the row, and the
 * claiming host redeems that ticket once. The tests play several processes by giving lists on the
 * same database different names, and they age rows by editing the stored times instead of waiting.
 * The address and ticket format checks at the top need no database.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "protocol/PairingAddress.h"
#include "records/IdentityToken.h"
#include "records/PairingBoard.h"
#include "records/PostgresCluster.h"
#include "records/PostgresRecordStore.h"

namespace {

struct AddressCase {
    const char* text;
    bool valid;
};

// Ports 1 and 65535 are the ends of the range, with 0 and 65536 just outside. The wildcard,
// broadcast and multicast addresses are well formed but name no single host. A sign, a leading
// zero, a trailing space or extra text must fail although a lenient number parser would take them.
TEST(PairingAddress, AcceptsOnlyOneHostAndAPort) {
    const AddressCase cases[] = {
        {"127.0.0.1:15500", true},     {"192.0.2.7:1", true},
        {"10.1.2.3:65535", true},      {"0.0.0.0:15500", false},
        {"255.255.255.255:1", false},  {"224.0.0.1:15500", false},
        {"127.0.0.1:0", false},        {"127.0.0.1:65536", false},
        {"127.0.0.1:", false},         {":15500", false},
        {"127.0.0.1", false},          {"127.0.0.1:+80", false},
        {"127.0.0.1:080", false},      {"127.0.0.1:80x", false},
        {"localhost:15500", false},    {"1.2.3:15500", false},
        {"127.0.0.1:15500 ", false},   {"::1:15500", false},
        {"127.0.0.1:15500;rm", false},
    };
    for (const AddressCase& c : cases) {
        // A marker value: a refused address must leave the caller's host as it was, so a
        // half-parsed one can't leak out.
        std::string host = "unchanged";
        int port = -1;
        EXPECT_EQ(ParsePairingAddress(c.text, host, port), c.valid) << c.text;
        if (!c.valid) {
            EXPECT_EQ(host, "unchanged") << c.text;
        }
    }
    std::string host;
    int port = 0;
    ASSERT_TRUE(ParsePairingAddress("192.0.2.7:15501", host, port));
    EXPECT_EQ(host, "192.0.2.7");
    EXPECT_EQ(port, 15501);
}

TEST(PairingTicket, HasTheFormOfANewTicket) {
    const std::string ticket = TicketBook::NewTicket();
    // Two separate checks, one free and one in TicketBook, must both accept what NewTicket makes.
    EXPECT_TRUE(IsWellFormedTicket(ticket));
    EXPECT_TRUE(TicketBook::IsWellFormed(ticket));
    EXPECT_NE(ticket, TicketBook::NewTicket());
    // Capitals are refused, so a ticket has one spelling and therefore one hash. The case needs at
    // least one letter in the ticket; a random one of digits alone has a chance below one in a
    // trillion.
    std::string upper = ticket;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    for (const std::string& bad :
         {std::string(), ticket.substr(1), ticket + "0", upper, std::string(64, 'g')}) {
        EXPECT_FALSE(IsWellFormedTicket(bad)) << bad;
    }
}

// Each test has a fresh database on the shared throw-away cluster.
class PairingBoardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        cluster_ = PostgresCluster::Shared(why);
        // A skip or a failed ASSERT in SetUp keeps the test body from running, so the tests may
        // use db_ without checking it for null.
        if (cluster_ == nullptr) {
            GTEST_SKIP() << why;
        }
        url_ = cluster_->CreateDatabase();
        ASSERT_FALSE(url_.empty());
        db_ = ConnectPostgres(url_);
        MigratePairingTables(*db_);
    }

    // A second connection to the same database, for work on another thread, since one libpq
    // connection must not be used by two threads at once. Migrating again is harmless, as
    // MigratingAgainChangesNothing checks.
    std::unique_ptr<SqlConnection> Connect() {
        auto db = ConnectPostgres(url_);
        MigratePairingTables(*db);
        return db;
    }

    // Key, player id and rating differ for the same player, so swapped columns show up: key 1
    // gives player 41 and rating 1501.
    static WaitingPlayer Player(const std::string& name, std::int64_t key) {
        WaitingPlayer player;
        player.name = name;
        player.localKey = key;
        player.tokenHash = IdentityToken::Hash(IdentityToken::Generate()).Hex();
        player.player = 40 + key;
        player.rating = 1500.0 + static_cast<double>(key);
        return player;
    }

    std::vector<SqlRow> Rows(const char* sql) { return db_->Query(sql, {}); }

    // A row of "B" claimed by "A", and its notice as "B" sees it.
    ClaimNotice ClaimedRow(const WaitingPlayer& player) {
        SharedWaitingList b(*db_, "B");
        b.Publish(player, "127.0.0.1:15502");
        SharedWaitingList a(*db_, "A");
        // EXPECT instead of ASSERT, because gtest's ASSERT needs a function returning void; a
        // failed claim therefore ends in an empty notice below. The test that redeems the ticket
        // looks for slot 77 again.
        EXPECT_TRUE(a.Claim(std::nullopt, 2, "127.0.0.1:15501", 77).has_value());
        const auto claims = b.Claims();
        EXPECT_EQ(claims.size(), 1u);
        return claims.empty() ? ClaimNotice{} : claims[0];
    }

    // Not owned: the cluster belongs to PostgresCluster::Shared and outlives the single test.
    PostgresCluster* cluster_ = nullptr;
    std::string url_;
    std::unique_ptr<SqlConnection> db_;
};

TEST_F(PairingBoardTest, MigratingAgainChangesNothing) {
    SharedWaitingList(*db_, "B").Publish(Player("Ana", 1), "127.0.0.1:15502");
    MigratePairingTables(*db_);
    // One version row after two runs shows that the second run neither recorded the version again
    // nor emptied the table.
    EXPECT_EQ(SqlInt(Rows("SELECT COUNT(*) FROM pairing_schema_version").at(0).at(0)), 1);
    EXPECT_EQ(SqlInt(Rows("SELECT COUNT(*) FROM waiting_players").at(0).at(0)), 1);
}

TEST_F(PairingBoardTest, ClaimerTakesTheOldestPlayerOfAnotherProcessAndHostsIt) {
    SharedWaitingList a(*db_, "A");
    SharedWaitingList b(*db_, "B");
    const std::int64_t first = b.Publish(Player("Ana", 1), "127.0.0.1:15502");
    b.Publish(Player("Berta", 2), "127.0.0.1:15502");
    a.Publish(Player("Own", 3), "127.0.0.1:15501");  // never claimed by its own process
    const std::int64_t mine = a.Publish(Player("Carla", 4), "127.0.0.1:15501");

    // Carla's row is the newest, so the claim made for it may take an older one. Two rows of B
    // qualify and Ana's came first. Passing the row's id lets the claim delete it along with
    // taking Ana, so Carla can't be claimed elsewhere while she already has an opponent.
    const auto claimed = a.Claim(mine, 2, "127.0.0.1:15501", 99);
    ASSERT_TRUE(claimed.has_value());
    EXPECT_EQ(claimed->row, first);
    EXPECT_EQ(claimed->name, "Ana");
    EXPECT_EQ(claimed->player, 41);
    ASSERT_TRUE(claimed->rating.has_value());
    EXPECT_DOUBLE_EQ(*claimed->rating, 1501.0);
    // The claimer's own row went in the same transaction.
    EXPECT_TRUE(Rows("SELECT 1 FROM waiting_players WHERE name = 'Carla'").empty());

    const auto claims = b.Claims();
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0].row, first);
    // The local key returns unchanged, so the publishing process can find its own player from the
    // notice.
    EXPECT_EQ(claims[0].localKey, 1);
    EXPECT_EQ(claims[0].hostProcess, "A");
    EXPECT_EQ(claims[0].hostAddress, "127.0.0.1:15501");
    EXPECT_EQ(claims[0].slot, 99);
    // A claimed row is no longer the player's to withdraw.
    EXPECT_FALSE(b.Withdraw(first));
}

// If both could claim, each process might take the other's player and both would host. Letting
// only the newer row claim the older one settles who hosts.
TEST_F(PairingBoardTest, OnlyTheNewerOfTwoLonePlayersClaims) {
    SharedWaitingList a(*db_, "A");
    SharedWaitingList b(*db_, "B");
    const std::int64_t older = a.Publish(Player("Ana", 1), "127.0.0.1:15501");
    const std::int64_t newer = b.Publish(Player("Berta", 2), "127.0.0.1:15502");
    // Ana's row is the older one, so this finds nothing even though Berta is waiting.
    EXPECT_FALSE(a.Claim(older, 2, "127.0.0.1:15501", 1).has_value());
    const auto claimed = b.Claim(newer, 2, "127.0.0.1:15502", 2);
    ASSERT_TRUE(claimed.has_value());
    EXPECT_EQ(claimed->row, older);
    // Ana's process, claimed meanwhile, cannot claim with her row any more.
    EXPECT_FALSE(a.Claim(older, 2, "127.0.0.1:15501", 3).has_value());
}

TEST_F(PairingBoardTest, ClaimPassesOverStaleRowsAndOtherProtocols) {
    SharedWaitingList a(*db_, "A");
    SharedWaitingList b(*db_, "B");
    WaitingPlayer old = Player("Ana", 1);
    old.protocol = 3;
    b.Publish(old, "127.0.0.1:15502");
    const std::int64_t stale = b.Publish(Player("Berta", 2), "127.0.0.1:15502");
    // Moving the stored heartbeat back ages the row without a wait. 6000 is enough for Claim to
    // pass over it, but the row stays in the table. Ana is fresh and is skipped for her protocol
    // 3, since the claimer asks for 2.
    db_->Query("UPDATE waiting_players SET heartbeat = heartbeat - 6000 WHERE id = $1", {stale});
    EXPECT_FALSE(a.Claim(std::nullopt, 2, "127.0.0.1:15501", 1).has_value());

    // The process that refreshes its rows brings them back; a long-silent one loses them.
    b.Heartbeat();
    // This can only be Berta: the heartbeat refreshed Ana's row too, but her protocol still does
    // not match.
    EXPECT_TRUE(a.Claim(std::nullopt, 2, "127.0.0.1:15501", 1).has_value());
    const std::int64_t gone = SharedWaitingList(*db_, "C").Publish(Player("Dora", 3), "x:1");
    db_->Query("UPDATE waiting_players SET heartbeat = heartbeat - 31000 WHERE id = $1", {gone});
    // The cleanup reaches rows of other processes: A's heartbeat deletes the row of C, which has
    // been silent for too long. Without that, players of a crashed process would stay in the
    // table.
    a.Heartbeat();
    EXPECT_TRUE(Rows("SELECT 1 FROM waiting_players WHERE name = 'Dora'").empty());
}

TEST_F(PairingBoardTest, WithdrawnPlayersAreNotClaimed) {
    SharedWaitingList b(*db_, "B");
    const std::int64_t row = b.Publish(Player("Ana", 1), "127.0.0.1:15502");
    EXPECT_TRUE(b.Withdraw(row));
    EXPECT_FALSE(SharedWaitingList(*db_, "A").Claim(std::nullopt, 2, "a:1", 1).has_value());
    // The second call finds no row, so withdrawing twice is harmless and reports false.
    EXPECT_FALSE(b.Withdraw(row));
}

TEST_F(PairingBoardTest, TwoClaimersInParallelNeverTakeTheSameRow) {
    constexpr int kRows = 120;
    SharedWaitingList b(*db_, "B");
    for (int i = 0; i < kRows; ++i) {
        b.Publish(Player("P" + std::to_string(i), i), "127.0.0.1:15502");
    }
    std::vector<std::int64_t> taken[2];
    std::vector<std::thread> claimers;
    // Both connect first, then claim at a pace that lets the other in between.
    std::latch connected(2);
    for (int c = 0; c < 2; ++c) {
        // Each thread writes only its own element of taken, so no lock is needed; the joins below
        // make both readable here.
        claimers.emplace_back([this, c, &taken, &connected] {
            auto db = Connect();
            SharedWaitingList list(*db, c == 0 ? "A" : "C");
            // Without this meeting point the first thread to connect could empty the table before
            // the other begins, and nothing would run in parallel.
            connected.arrive_and_wait();
            // No own row is passed, so the claimer takes whatever is waiting, and the loop ends at
            // the first claim that finds nothing.
            while (auto claimed = list.Claim(std::nullopt, 2, "127.0.0.1:1", c)) {
                taken[c].push_back(claimed->row);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    for (std::thread& t : claimers) {
        t.join();
    }
    std::set<std::int64_t> all(taken[0].begin(), taken[0].end());
    all.insert(taken[1].begin(), taken[1].end());
    // The set drops duplicates: one row taken twice would give 121 entries in the two lists but
    // 120 in the set.
    EXPECT_EQ(all.size(), taken[0].size() + taken[1].size()) << "a row was claimed twice";
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kRows));
    // If one claimer took everything, the test would have shown nothing about claims in parallel.
    EXPECT_FALSE(taken[0].empty());
    EXPECT_FALSE(taken[1].empty());
    // Each row names the claimer that took it.
    for (int c = 0; c < 2; ++c) {
        for (std::int64_t row : taken[c]) {
            // A claimed row stays in the table until a ticket is issued for it, so its claimer can
            // still be read here.
            const auto who =
                db_->Query("SELECT claimed_by FROM waiting_players WHERE id = $1", {row});
            ASSERT_EQ(who.size(), 1u);
            EXPECT_EQ(SqlText(who[0].at(0)), c == 0 ? "A" : "C");
        }
    }
}

TEST_F(PairingBoardTest, TicketSeatsItsPlayerOnceAtItsHostOnly) {
    const WaitingPlayer ana = Player("Ana", 1);
    const ClaimNotice claim = ClaimedRow(ana);
    TicketBook book(*db_);
    const std::string ticket = TicketBook::NewTicket();
    ASSERT_TRUE(book.Issue(ticket, claim));
    // The claimed row is gone with the issue; issuing for it again fails.
    EXPECT_TRUE(Rows("SELECT 1 FROM waiting_players").empty());
    // Issue depends on the claimed row still being there, so one claim can't yield two tickets.
    EXPECT_FALSE(book.Issue(TicketBook::NewTicket(), claim));

    using Outcome = TicketRedemption::Outcome;
    // A wrong host gets the same answer as an invented ticket, and the attempt does not use the
    // ticket up: A is still accepted below.
    EXPECT_EQ(book.Redeem(ticket, "C").outcome, Outcome::Unknown);
    EXPECT_EQ(book.Redeem(TicketBook::NewTicket(), "A").outcome, Outcome::Unknown);
    EXPECT_EQ(book.Redeem("not a ticket", "A").outcome, Outcome::Unknown);
    const TicketRedemption first = book.Redeem(ticket, "A");
    ASSERT_EQ(first.outcome, Outcome::Accepted);
    EXPECT_EQ(first.slot, 77);
    // The ticket carries the player's data itself, because the waiting row was deleted when it was
    // issued.
    EXPECT_EQ(first.player.name, "Ana");
    EXPECT_EQ(first.player.tokenHash, ana.tokenHash);
    EXPECT_EQ(first.player.player, ana.player);
    EXPECT_EQ(first.player.rating, ana.rating);
    EXPECT_EQ(first.player.protocol, 2);
    // A used ticket is remembered, so a second try is told apart from an unknown ticket.
    EXPECT_EQ(book.Redeem(ticket, "A").outcome, Outcome::Used);
}

TEST_F(PairingBoardTest, ExpiredTicketIsRefused) {
    const ClaimNotice claim = ClaimedRow(Player("Ana", 1));
    TicketBook book(*db_);
    const std::string ticket = TicketBook::NewTicket();
    // A lifetime of 0 makes the ticket expire at once, with no sleep in the test.
    ASSERT_TRUE(book.Issue(ticket, claim, 0));
    EXPECT_EQ(book.Redeem(ticket, "A").outcome, TicketRedemption::Outcome::Expired);
    // Kept a while to say why, then cleaned up.
    book.Cleanup();
    EXPECT_EQ(Rows("SELECT 1 FROM pairing_tickets").size(), 1u);
    // Aged past the time for which expired tickets are kept, so the same Cleanup call that spared
    // the row now deletes it.
    db_->Query("UPDATE pairing_tickets SET expires_at = expires_at - 61000", {});
    book.Cleanup();
    EXPECT_TRUE(Rows("SELECT 1 FROM pairing_tickets").empty());
}

TEST_F(PairingBoardTest, OnlyTheTicketsHashIsStored) {
    const ClaimNotice claim = ClaimedRow(Player("Ana", 1));
    const std::string ticket = TicketBook::NewTicket();
    ASSERT_TRUE(TicketBook(*db_).Issue(ticket, claim));
    // The number columns are cast to text so that the loop below can search each value in the same
    // way.
    const auto rows = Rows(
        "SELECT hash, host_process, slot::text, name, token_hash, "
        "player_id::text, rating::text, expires_at::text FROM pairing_tickets");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(SqlText(rows[0].at(0)), IdentityToken::Hash(ticket).Hex());
    // The ticket must not appear even as part of a longer value; null columns have no text to
    // search.
    for (const SqlValue& value : rows[0]) {
        if (!SqlIsNull(value)) {
            EXPECT_EQ(SqlText(value).find(ticket), std::string::npos);
        }
    }
}

}  // namespace
