/*
 * Keeps the waiting list and the tickets of several server processes in one database, each
 * operation in a transaction of its own. A waiting player's row is published by its process,
 * claimed by another and reported back as a notice; issuing a ticket for that notice replaces the
 * row, and the host then redeems the ticket. MigratePairingTables has to run before the rest, and
 * Heartbeat has to come more often than the staleness limit, or claimers pass over the process's
 * rows.
 */
#include "records/PairingBoard.h"

#include <type_traits>
#include <utility>

#include "records/IdentityToken.h"

namespace {

// Tries in all, the first included: the fourth conflict goes to the caller.
constexpr int kAttempts = 4;

// The database's clock in milliseconds.
constexpr const char* kNow = "CAST(EXTRACT(EPOCH FROM clock_timestamp()) * 1000 AS BIGINT)";

// The migrations of the waiting list's tables, in order; a released one is never changed.
constexpr const char* kMigrations[] = {
    R"sql(
CREATE TABLE waiting_players (
    id BIGSERIAL PRIMARY KEY,
    process TEXT NOT NULL,
    address TEXT NOT NULL,
    local_key BIGINT NOT NULL,
    name TEXT NOT NULL,
    token_hash TEXT,
    player_id BIGINT,
    rating DOUBLE PRECISION,
    protocol INTEGER NOT NULL,
    since BIGINT NOT NULL,
    heartbeat BIGINT NOT NULL,
    claimed_by TEXT,
    claim_address TEXT,
    claim_slot BIGINT
);
CREATE INDEX waiting_players_by_process ON waiting_players (process);
CREATE INDEX waiting_players_open ON waiting_players (protocol, since) WHERE claimed_by IS NULL;
CREATE TABLE pairing_tickets (
    hash TEXT PRIMARY KEY,
    host_process TEXT NOT NULL,
    slot BIGINT NOT NULL,
    name TEXT NOT NULL,
    token_hash TEXT,
    player_id BIGINT,
    rating DOUBLE PRECISION,
    protocol INTEGER NOT NULL,
    expires_at BIGINT NOT NULL,
    used BOOLEAN NOT NULL DEFAULT FALSE
);
)sql",
};

// Runs `work` between Begin and Commit and returns its result. A SqlConflict, from a statement or
// from the commit itself, rolls back and runs `work` again from its start, so `work` has to bear
// being run more than once. Other exceptions roll back and reach the caller at once.
template <class Work>
auto Transact(SqlConnection& db, Work work) -> decltype(work()) {
    for (int attempt = 1;; ++attempt) {
        db.Begin(true);
        try {
            // A void result cannot be held in a variable across the commit, hence the two
            // branches.
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                db.Commit();
                return;
            } else {
                auto result = work();
                db.Commit();
                return result;
            }
        } catch (const SqlConflict&) {
            db.Rollback();
            if (attempt == kAttempts) {
                throw;
            }
        } catch (...) {
            db.Rollback();
            throw;
        }
    }
}

// Puts the database clock's expression in place of each {now}, so that the times are computed by
// the database inside the statement and not passed in as parameters.
std::string Sql(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 5, "{now}") == 0) {
            out += kNow;
            // Four here and one from the loop step over the five characters of {now}.
            i += 4;
        } else {
            out += text[i];
        }
    }
    return out;
}

SqlValue Int(std::int64_t value) {
    return value;
}

SqlValue OptionalText(const std::optional<std::string>& text) {
    return text ? SqlValue(*text) : SqlValue();
}

// name, token_hash, player_id, rating, protocol from `first` on.
WaitingPlayer ReadPlayer(const SqlRow& row, std::size_t first) {
    // `row` and `localKey` keep their defaults here: Claim fills them in itself, and a ticket does
    // not carry them.
    WaitingPlayer player;
    player.name = SqlText(row.at(first));
    if (!SqlIsNull(row.at(first + 1))) {
        player.tokenHash = SqlText(row.at(first + 1));
    }
    if (!SqlIsNull(row.at(first + 2))) {
        player.player = SqlInt(row.at(first + 2));
    }
    if (!SqlIsNull(row.at(first + 3))) {
        player.rating = SqlReal(row.at(first + 3));
    }
    player.protocol = static_cast<int>(SqlInt(row.at(first + 4)));
    return player;
}

}  // namespace

// Brings the tables up to the newest version. The lock comes before the version is read, so that
// two processes starting together do not both run the same step. The steps and their version rows
// commit together, so a failure leaves the stored version as it was.
void MigratePairingTables(SqlConnection& db) {
    Transact(db, [&] {
        db.LockMigrations();
        db.ExecuteScript(
            "CREATE TABLE IF NOT EXISTS pairing_schema_version (version INTEGER NOT NULL)");
        const auto rows =
            db.Query("SELECT COALESCE(MAX(version), 0) FROM pairing_schema_version", {});
        const auto stored = static_cast<std::size_t>(SqlInt(rows.at(0).at(0)));
        if (stored > std::size(kMigrations)) {
            throw RecordStoreError(RecordStoreError::Kind::Rejected,
                                   "the waiting list's tables are newer than this program");
        }
        // Version n is kMigrations[n - 1]: with 0 stored and one migration, index 0 runs and
        // version 1 is recorded; with 1 stored nothing runs.
        for (std::size_t version = stored + 1; version <= std::size(kMigrations); ++version) {
            db.ExecuteScript(kMigrations[version - 1]);
            db.Query("INSERT INTO pairing_schema_version (version) VALUES ($1)",
                     {Int(static_cast<std::int64_t>(version))});
        }
    });
}

// --- SharedWaitingList ---------------------------------------------------------------------------

SharedWaitingList::SharedWaitingList(SqlConnection& db, std::string process)
    : db_(db), process_(std::move(process)) {}

// Leaves the three claim columns NULL, and a NULL claimed_by is what marks a row as open to
// claimers.
std::int64_t SharedWaitingList::Publish(const WaitingPlayer& player, const std::string& address) {
    return Transact(db_, [&] {
        const auto rows = db_.Query(
            Sql("INSERT INTO waiting_players (process, address, local_key, name, token_hash, "
                "player_id, rating, protocol, since, heartbeat) "
                "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, {now}, {now}) RETURNING id"),
            {process_, address, Int(player.localKey), player.name, OptionalText(player.tokenHash),
             player.player ? Int(*player.player) : SqlValue(),
             player.rating ? SqlValue(*player.rating) : SqlValue(), Int(player.protocol)});
        return SqlInt(rows.at(0).at(0));
    });
}

// The process's own rows are refreshed before the old ones are deleted, so a process that was held
// up for long does not delete its own players here. Another process may have deleted them by then.
void SharedWaitingList::Heartbeat() {
    Transact(db_, [&] {
        db_.Query(Sql("UPDATE waiting_players SET heartbeat = {now} WHERE process = $1"),
                  {process_});
        db_.Query(Sql("DELETE FROM waiting_players WHERE heartbeat < {now} - $1"),
                  {Int(kDeleteMilliseconds)});
    });
}

// False also when the row no longer exists, for instance after another process's Heartbeat deleted
// it as stale, so false alone does not prove a claim.
bool SharedWaitingList::Withdraw(std::int64_t row) {
    return Transact(db_, [&] {
        // A claim in progress holds the row: this waits for it and then finds it claimed.
        return !db_.Query(
                       "DELETE FROM waiting_players WHERE id = $1 AND process = $2 AND "
                       "claimed_by IS NULL RETURNING id",
                       {Int(row), process_})
                    .empty();
    });
}

// Unlike Withdraw, this deletes a claimed row too. A later Issue for that claim then finds no row
// and returns false.
void SharedWaitingList::Remove(std::int64_t row) {
    Transact(db_, [&] {
        db_.Query("DELETE FROM waiting_players WHERE id = $1 AND process = $2",
                  {Int(row), process_});
    });
}

void SharedWaitingList::RemoveAll() {
    Transact(db_, [&] { db_.Query("DELETE FROM waiting_players WHERE process = $1", {process_}); });
}

// Locks the own row if there is one, picks and marks a row of another process, then deletes the
// own row, all in one transaction. The own player is therefore either still open to others or
// already matched, never both. When nothing is found the own row stays in the list.
std::optional<WaitingPlayer> SharedWaitingList::Claim(std::optional<std::int64_t> ownRow,
                                                      int protocol, const std::string& address,
                                                      std::int64_t slot) {
    return Transact(db_, [&]() -> std::optional<WaitingPlayer> {
        // These fill $1 to $3. With an own row the two pushes below become $4 and $5, so their
        // order has to match the text in `older`.
        std::string older;
        std::vector<SqlValue> params = {process_, Int(protocol),
                                        Int(SharedWaitingList::kStaleMilliseconds)};
        if (ownRow) {
            // Our own row first: when another process is claiming it, it is theirs.
            const auto own = db_.Query(
                "SELECT since FROM waiting_players WHERE id = $1 AND process = $2 AND "
                "claimed_by IS NULL FOR UPDATE SKIP LOCKED",
                {Int(*ownRow), process_});
            if (own.empty()) {
                return std::nullopt;
            }
            // Only players who waited longer: of two lone players, the newer one claims.
            older = " AND (since < $4 OR (since = $4 AND id < $5))";
            // `since` and id together give a strict order: if rows 7 and 8 share the same `since`,
            // 8 may claim 7 but 7 may not claim 8, so two lone players cannot take each other.
            params.push_back(Int(SqlInt(own[0].at(0))));
            params.push_back(Int(*ownRow));
        }
        // A row that another claimer has locked is skipped and not waited for, so two claimers at
        // work together get different rows or none.
        const auto found =
            db_.Query(Sql("SELECT id, local_key, name, token_hash, player_id, rating, protocol "
                          "FROM waiting_players WHERE process <> $1 AND claimed_by IS NULL AND "
                          "protocol = $2 AND heartbeat > {now} - $3" +
                          older + " ORDER BY since, id LIMIT 1 FOR UPDATE SKIP LOCKED"),
                      params);
        if (found.empty()) {
            return std::nullopt;
        }
        // Columns 0 and 1 are the id and the local key, so the player's fields start at 2.
        WaitingPlayer player = ReadPlayer(found[0], 2);
        player.row = SqlInt(found[0].at(0));
        player.localKey = SqlInt(found[0].at(1));
        db_.Query(
            "UPDATE waiting_players SET claimed_by = $1, claim_address = $2, claim_slot = $3 "
            "WHERE id = $4",
            {process_, address, Int(slot), Int(player.row)});
        // The own player is now matched; if the row stayed, another process could claim the same
        // player for a second match.
        if (ownRow) {
            db_.Query("DELETE FROM waiting_players WHERE id = $1", {Int(*ownRow)});
        }
        return player;
    });
}

// A claimed row is reported on each call until it is deleted, as Issue and Remove do, so the
// caller may meet the same notice again.
std::vector<ClaimNotice> SharedWaitingList::Claims() {
    return Transact(db_, [&] {
        std::vector<ClaimNotice> claims;
        for (const SqlRow& row :
             db_.Query("SELECT id, local_key, claimed_by, claim_address, claim_slot "
                       "FROM waiting_players WHERE process = $1 AND claimed_by IS NOT NULL",
                       {process_})) {
            claims.push_back({SqlInt(row.at(0)), SqlInt(row.at(1)), SqlText(row.at(2)),
                              SqlText(row.at(3)), SqlInt(row.at(4))});
        }
        return claims;
    });
}

// --- TicketBook ----------------------------------------------------------------------------------

std::string TicketBook::NewTicket() {
    return IdentityToken::Generate();
}

bool TicketBook::IsWellFormed(std::string_view ticket) {
    // The form NewTicket gives.
    return IdentityToken::IsWellFormed(ticket);
}

// The DELETE both checks the claim and hands over the player's data, so a second Issue for the
// same notice finds nothing and returns false. If storing the ticket fails, the rollback brings
// the row back.
bool TicketBook::Issue(const std::string& ticket, const ClaimNotice& claim,
                       std::int64_t lifeMilliseconds) {
    const std::string hash = IdentityToken::Hash(ticket).Hex();
    return Transact(db_, [&] {
        const auto gone = db_.Query(
            "DELETE FROM waiting_players WHERE id = $1 AND claimed_by = $2 "
            "RETURNING name, token_hash, player_id, rating, protocol",
            {Int(claim.row), claim.hostProcess});
        if (gone.empty()) {
            return false;
        }
        const WaitingPlayer player = ReadPlayer(gone[0], 0);
        db_.Query(Sql("INSERT INTO pairing_tickets (hash, host_process, slot, name, token_hash, "
                      "player_id, rating, protocol, expires_at) "
                      "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, {now} + $9)"),
                  {hash, claim.hostProcess, Int(claim.slot), player.name,
                   OptionalText(player.tokenHash), player.player ? Int(*player.player) : SqlValue(),
                   player.rating ? SqlValue(*player.rating) : SqlValue(), Int(player.protocol),
                   Int(lifeMilliseconds)});
        return true;
    });
}

TicketRedemption TicketBook::Redeem(const std::string& ticket, const std::string& hostProcess) {
    TicketRedemption redemption;
    // A malformed ticket is answered as Unknown, the default outcome, without asking the database.
    if (!IsWellFormed(ticket)) {
        return redemption;
    }
    const std::string hash = IdentityToken::Hash(ticket).Hex();
    return Transact(db_, [&] {
        // Checking and marking are one statement, so two redemptions at the same time cannot both
        // be accepted.
        const auto taken = db_.Query(
            Sql("UPDATE pairing_tickets SET used = TRUE WHERE hash = $1 AND host_process = $2 "
                "AND NOT used AND expires_at > {now} "
                "RETURNING slot, name, token_hash, player_id, rating, protocol"),
            {hash, hostProcess});
        if (!taken.empty()) {
            redemption.outcome = TicketRedemption::Outcome::Accepted;
            redemption.slot = SqlInt(taken[0].at(0));
            redemption.player = ReadPlayer(taken[0], 1);
            return redemption;
        }
        // Nothing was marked, so this looks for the cause. A ticket meant for another host gives
        // Unknown, like one never issued, and a used ticket is reported as Used even after its
        // expiry.
        const auto known =
            db_.Query("SELECT used FROM pairing_tickets WHERE hash = $1 AND host_process = $2",
                      {hash, hostProcess});
        if (known.empty()) {
            redemption.outcome = TicketRedemption::Outcome::Unknown;
        } else {
            redemption.outcome = SqlInt(known[0].at(0)) != 0 ? TicketRedemption::Outcome::Used
                                                             : TicketRedemption::Outcome::Expired;
        }
        return redemption;
    });
}

void TicketBook::Cleanup() {
    // Spent and expired tickets are kept a minute, so that a late one is told why.
    Transact(db_, [&] {
        // The minute counts from the expiry, for used tickets as well: with the default life of 10
        // seconds a ticket may be deleted from 70 seconds after its issue, and Redeem then answers
        // Unknown.
        db_.Query(Sql("DELETE FROM pairing_tickets WHERE expires_at < {now} - 60000"), {});
    });
}
