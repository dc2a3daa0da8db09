#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/SqlConnection.h"

// A player waiting on one of the server processes that share a database.
struct WaitingPlayer {
    std::int64_t row = 0;
    // The process's own handle of the player (its peer).
    std::int64_t localKey = 0;
    std::string name;
    // The hash of the player's identity token and its rated player, when it has them.
    std::optional<std::string> tokenHash;
    std::optional<std::int64_t> player;
    std::optional<double> rating;
    int protocol = 2;
};

// Another process has taken one of this process's waiting players: the player should go to
// `hostAddress` for the match the host keeps as `slot`.
struct ClaimNotice {
    std::int64_t row = 0;
    std::int64_t localKey = 0;
    std::string hostProcess;
    std::string hostAddress;
    std::int64_t slot = 0;
};

// The waiting list shared by the server processes of one PostgreSQL database. A process keeps
// its waiting players there and refreshes them; a process with a lone player takes a row of
// another process (row locks, SKIP LOCKED: one claimer per row) and hosts the match. Rows whose
// process stopped refreshing them are ignored and then deleted. Times are the database's, so
// the processes' clocks need not agree. Not thread-safe: one owner thread.
class SharedWaitingList {
  public:
    // Rows not refreshed for this long are passed over by claimers.
    static constexpr std::int64_t kStaleMilliseconds = 5000;
    // Rows not refreshed for this long are deleted.
    static constexpr std::int64_t kDeleteMilliseconds = 30000;

    SharedWaitingList(SqlConnection& db, std::string process);

    // The player's row; its id.
    std::int64_t Publish(const WaitingPlayer& player, const std::string& address);
    // Refreshes every row of this process; deletes stale rows of every process.
    void Heartbeat();
    // Deletes the row unless another process has claimed it (false then).
    bool Withdraw(std::int64_t row);
    // Takes the oldest unclaimed, fresh row of another process for a player of `protocol`,
    // older than `ownRow` when given; `ownRow` is deleted in the same transaction. None when
    // there is no such row or `ownRow` is claimed or being claimed.
    std::optional<WaitingPlayer> Claim(std::optional<std::int64_t> ownRow, int protocol,
                                       const std::string& address, std::int64_t slot);
    // This process's rows claimed by other processes.
    std::vector<ClaimNotice> Claims();
    // Deletes a row of this process (a claimed player who is gone).
    void Remove(std::int64_t row);
    // Deletes every row of this process (it stops).
    void RemoveAll();

    const std::string& Process() const { return process_; }

  private:
    SqlConnection& db_;
    std::string process_;
};

// A ticket's redemption.
struct TicketRedemption {
    enum class Outcome { Accepted, Unknown, Expired, Used } outcome = Outcome::Unknown;
    std::int64_t slot = 0;
    WaitingPlayer player;
};

// One-time tickets that send a player to the process hosting its match. Only the hash of a
// ticket is stored; a ticket is valid for its host only, until it expires, once.
class TicketBook {
  public:
    static constexpr std::int64_t kLifeMilliseconds = 10000;

    explicit TicketBook(SqlConnection& db) : db_(db) {}

    // A new ticket: 256 random bits from libsodium, as 64 lower-case hex digits.
    static std::string NewTicket();
    static bool IsWellFormed(std::string_view ticket);

    // Issues the ticket for `claim`'s player, whose row is deleted in the same transaction.
    // False when the row is gone.
    bool Issue(const std::string& ticket, const ClaimNotice& claim,
               std::int64_t lifeMilliseconds = kLifeMilliseconds);
    // Marks the ticket used by `hostProcess` and names its player, or says why not.
    TicketRedemption Redeem(const std::string& ticket, const std::string& hostProcess);
    // Deletes the tickets that expired a while ago.
    void Cleanup();

  private:
    SqlConnection& db_;
};

// The waiting list's tables: their own versioned migrations, run at start under a lock.
void MigratePairingTables(SqlConnection& db);
