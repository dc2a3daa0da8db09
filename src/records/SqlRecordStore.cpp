/*
 * Keeps players, ratings and match history in an SQL database through one connection, and rates
 * the two players as each match is recorded. Public calls take mutex_ and run their statements
 * inside Transact, which commits, rolls back or tries again. The helpers ClaimNameOnce,
 * SelectPlayer, LoadMatch and StoredSchemaVersion take no lock and begin no transaction, so they
 * may be called only from within one. The constructor migrates the schema before the store can be
 * used. Reads go through shared column lists whose order must match the functions that unpack the
 * rows.
 */
#include "records/SqlRecordStore.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace {

using Kind = RecordStoreError::Kind;

// Counts the first run too: a transaction that keeps losing its race is run four times, and the
// fourth conflict goes to the caller.
constexpr int kAttempts = 4;

// The migrations, in order: the schema of version N is the result of the first N. A released
// migration is never changed. {key}, {int} and {real} stand for the dialect's types.
constexpr const char* kMigrations[] = {
    R"sql(
CREATE TABLE players (
    id {key},
    token_hash TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL UNIQUE,
    created_at {int} NOT NULL
);
CREATE TABLE ratings (
    player_id {int} PRIMARY KEY REFERENCES players (id),
    rating {real} NOT NULL,
    deviation {real} NOT NULL,
    volatility {real} NOT NULL,
    matches {int} NOT NULL,
    wins {int} NOT NULL
);
CREATE INDEX ratings_by_rating ON ratings (rating);
CREATE TABLE matches (
    seq {key},
    id TEXT NOT NULL UNIQUE,
    ended_at {int} NOT NULL,
    result TEXT NOT NULL,
    ending TEXT NOT NULL
);
CREATE TABLE match_players (
    match_id TEXT NOT NULL REFERENCES matches (id),
    seat {int} NOT NULL CHECK (seat IN (0, 1)),
    player_id {int} NOT NULL REFERENCES players (id),
    rating_before {real} NOT NULL,
    deviation_before {real} NOT NULL,
    volatility_before {real} NOT NULL,
    rating_after {real} NOT NULL,
    deviation_after {real} NOT NULL,
    volatility_after {real} NOT NULL,
    PRIMARY KEY (match_id, seat)
);
CREATE INDEX match_players_by_player ON match_players (player_id);
CREATE TABLE rounds (
    match_id TEXT NOT NULL REFERENCES matches (id),
    number {int} NOT NULL,
    points0 {int} NOT NULL,
    points1 {int} NOT NULL,
    close_kind TEXT,
    closer {int},
    deck_commitment TEXT NOT NULL,
    PRIMARY KEY (match_id, number)
);
)sql",
};
// Stops the build when a migration is added without raising kSchemaVersion, or the reverse;
// Migrate uses the version as an index into this array.
static_assert(std::size(kMigrations) == RecordStore::kSchemaVersion);

std::string InDialect(std::string_view script, const SqlTypes& types) {
    const std::pair<std::string_view, const char*> names[] = {
        {"{key}", types.key}, {"{int}", types.integer}, {"{real}", types.real}};
    std::string out;
    for (std::size_t i = 0; i < script.size();) {
        bool replaced = false;
        for (const auto& [name, type] : names) {
            if (script.substr(i, name.size()) == name) {
                out += type;
                i += name.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            out += script[i++];
        }
    }
    return out;
}
constexpr int kMaxListed = 1000;

// The inner join leaves out a player without a ratings row, which is why ClaimNameOnce inserts
// both rows in one transaction. ReadPlayer takes these columns by position, so a change of order
// has to be made in both.
const char* const kPlayerColumns =
    "SELECT p.id, p.name, r.rating, r.deviation, r.volatility, r.matches, r.wins "
    "FROM players p JOIN ratings r ON r.player_id = p.id ";

// The columns of kPlayerColumns, from `first` on.
PlayerRecord ReadPlayer(const SqlRow& row, std::size_t first = 0) {
    PlayerRecord player;
    player.id = SqlInt(row.at(first));
    player.name = SqlText(row.at(first + 1));
    player.rating = {SqlReal(row.at(first + 2)), SqlReal(row.at(first + 3)),
                     SqlReal(row.at(first + 4))};
    player.matches = static_cast<int>(SqlInt(row.at(first + 5)));
    player.wins = static_cast<int>(SqlInt(row.at(first + 6)));
    return player;
}

// A place among the players who have played: one more than those rated higher.
const char* const kLeaderboardColumns =
    "SELECT (SELECT COUNT(*) FROM ratings b WHERE b.matches > 0 AND b.rating > r.rating) + 1, "
    "p.id, p.name, r.rating, r.deviation, r.volatility, r.matches, r.wins "
    "FROM players p JOIN ratings r ON r.player_id = p.id WHERE r.matches > 0 ";

// The place is column 0, so the player's columns start at 1. Because the place counts only
// strictly higher ratings, ratings of 1600, 1600 and 1500 give places 1, 1 and 3.
LeaderboardEntry ReadEntry(const SqlRow& row) {
    return {static_cast<int>(SqlInt(row.at(0))), ReadPlayer(row, 1)};
}

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Turns a stored name into its enum value. A name the parser does not know is reported as an error
// instead of being replaced by a default, which would misstate the match.
template <class E>
E ParseStored(std::optional<E> parsed, const std::string& text) {
    if (!parsed) {
        throw RecordStoreError(Kind::Rejected,
                               "the database holds an unknown value '" + text + "'");
    }
    return *parsed;
}

// Widening to std::int64_t first makes the variant hold its integer alternative whatever integer
// type the caller has.
SqlValue Int(std::int64_t value) {
    return value;
}

// Brings a requested count into the range a LIMIT here may have: -5 becomes 0 and gives an empty
// list, 5000 becomes 1000.
std::int64_t Clamp(int value) {
    return std::clamp(value, 0, kMaxListed);
}

}  // namespace

const char* NameRefusalReason(NameRefusal refusal) {
    switch (refusal) {
        case NameRefusal::None:
            return "";
        case NameRefusal::Invalid:
            return "the name is empty or too long";
        case NameRefusal::Taken:
            return "the name belongs to another player";
    }
    return "";
}

SqlRecordStore::SqlRecordStore(std::unique_ptr<SqlConnection> connection,
                               const RecordStoreOptions& options)
    : db_(std::move(connection)), glicko_(options.tau) {
    Migrate();
}

// Runs `work` as one transaction and returns its result. The caller must hold mutex_. After a
// conflict `work` runs again from the start, so it must build its result afresh each time and
// leave no trace outside the database; the callers do so by keeping their vectors and records
// local to the lambda. Any other exception rolls back and is passed on at once.
template <class Work>
auto SqlRecordStore::Transact(bool write, Work work) -> decltype(work()) {
    for (int attempt = 1;; ++attempt) {
        // Begin stands outside the try, so no Rollback follows when it throws.
        db_->Begin(write);
        try {
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                db_->Commit();
                return;
            } else {
                auto result = work();
                // The commit is inside the try because a conflict may show up only here; it is
                // then retried like one raised by a statement.
                db_->Commit();
                return result;
            }
        } catch (const SqlConflict&) {
            db_->Rollback();
            if (attempt == kAttempts) {
                throw;
            }
        } catch (...) {
            db_->Rollback();
            throw;
        }
    }
}

int SqlRecordStore::StoredSchemaVersion() {
    // MAX over an empty table is NULL, which COALESCE turns into 0, the version of a database that
    // has had no migration.
    const auto rows = db_->Query("SELECT COALESCE(MAX(version), 0) FROM schema_version", {});
    return static_cast<int>(SqlInt(rows.at(0).at(0)));
}

void SqlRecordStore::Migrate() {
    std::lock_guard lock(mutex_);
    Transact(true, [this] {
        // The lock comes before the version is read. Otherwise two programs starting on one
        // database could both read the old version and both run the same migration.
        db_->LockMigrations();
        db_->ExecuteScript("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        const int stored = StoredSchemaVersion();
        // A newer schema may have tables or columns this code does not know, so the store refuses
        // to open it.
        if (stored > kSchemaVersion) {
            throw RecordStoreError(Kind::Rejected, "the database has schema version " +
                                                       std::to_string(stored) +
                                                       ", newer than this program's " +
                                                       std::to_string(kSchemaVersion));
        }
        // Version N is made by entry N - 1: an empty database has stored 0, so the loop starts
        // with version 1 and kMigrations[0]. Each version gets its own row, and
        // StoredSchemaVersion reads the highest.
        for (int version = stored + 1; version <= kSchemaVersion; ++version) {
            db_->ExecuteScript(
                InDialect(kMigrations[static_cast<std::size_t>(version - 1)], db_->Types()));
            db_->Query("INSERT INTO schema_version (version) VALUES ($1)", {Int(version)});
        }
    });
}

int SqlRecordStore::SchemaVersion() {
    std::lock_guard lock(mutex_);
    return Transact(false, [this] { return StoredSchemaVersion(); });
}

NameClaim SqlRecordStore::ClaimName(const TokenHash& tokenHash, const std::string& name) {
    // The limit is in bytes, so a name in UTF-8 with multi-byte characters reaches it with fewer
    // characters. The test needs no database and comes before the lock.
    if (name.empty() || name.size() > kMaxNameBytes) {
        return {0, NameRefusal::Invalid, NameRefusalReason(NameRefusal::Invalid)};
    }
    std::lock_guard lock(mutex_);
    // Two connections may both find a name free. The UNIQUE column lets only one of them have it;
    // the loser's SqlConflict makes Transact run the claim again, which then finds the name and
    // answers Taken.
    return Transact(true, [&] { return ClaimNameOnce(tokenHash, name); });
}

// Settles a claim in a fixed order: the token's own unchanged name, a name already in use, a
// rename, then a new player. It needs a write transaction, since the last two cases write.
NameClaim SqlRecordStore::ClaimNameOnce(const TokenHash& tokenHash, const std::string& name) {
    const auto own = db_->Query(
        "SELECT id, name FROM players WHERE token_hash = $1" + std::string(db_->RowLock()),
        {tokenHash.Hex()});
    if (!own.empty() && SqlText(own[0].at(1)) == name) {
        return {SqlInt(own[0].at(0)), NameRefusal::None, ""};
    }
    // The token's own name was dealt with above, so a row found here belongs to another player.
    if (!db_->Query("SELECT 1 FROM players WHERE name = $1", {name}).empty()) {
        return {0, NameRefusal::Taken, NameRefusalReason(NameRefusal::Taken)};
    }
    if (!own.empty()) {
        const std::int64_t id = SqlInt(own[0].at(0));
        // A rename touches only the name; the id stays, and with it the ratings and matches that
        // refer to it.
        db_->Query("UPDATE players SET name = $1 WHERE id = $2", {name, Int(id)});
        return {id, NameRefusal::None, ""};
    }
    const auto made = db_->Query(
        "INSERT INTO players (token_hash, name, created_at) VALUES ($1, $2, $3) RETURNING id",
        {tokenHash.Hex(), name, Int(Now())});
    const std::int64_t id = SqlInt(made.at(0).at(0));
    // A new player starts with the default Glicko2Rating and no matches, and so stays off the
    // leaderboard until a first match is recorded.
    const Glicko2Rating fresh;
    db_->Query(
        "INSERT INTO ratings (player_id, rating, deviation, volatility, matches, wins) "
        "VALUES ($1, $2, $3, $4, 0, 0)",
        {Int(id), fresh.rating, fresh.deviation, fresh.volatility});
    return {id, NameRefusal::None, ""};
}

// `where` becomes part of the statement text, so it must be a constant clause that uses $1; the
// value itself goes in `key`, which is bound.
std::optional<PlayerRecord> SqlRecordStore::SelectPlayer(const char* where, const SqlValue& key) {
    const auto rows = db_->Query(std::string(kPlayerColumns) + where, {key});
    if (rows.empty()) {
        return std::nullopt;
    }
    return ReadPlayer(rows[0]);
}

std::optional<PlayerRecord> SqlRecordStore::FindPlayer(const TokenHash& tokenHash) {
    std::lock_guard lock(mutex_);
    return Transact(false,
                    [&] { return SelectPlayer("WHERE p.token_hash = $1", tokenHash.Hex()); });
}

bool SqlRecordStore::IsNameHeld(const std::string& name) {
    std::lock_guard lock(mutex_);
    return Transact(false, [&] {
        return !db_->Query("SELECT 1 FROM players WHERE name = $1", {name}).empty();
    });
}

std::optional<PlayerRecord> SqlRecordStore::GetPlayer(PlayerId id) {
    std::lock_guard lock(mutex_);
    return Transact(false, [&] { return SelectPlayer("WHERE p.id = $1", Int(id)); });
}

RecordOutcome SqlRecordStore::RecordMatch(const MatchRecord& match) {
    // A malformed record is refused before the lock and the transaction, so nothing of it is
    // written.
    if (const std::string problem = MatchRecordProblem(match); !problem.empty()) {
        throw RecordStoreError(Kind::Rejected, "match " + match.id + ": " + problem);
    }
    std::lock_guard lock(mutex_);
    return Transact(true, [&] {
        // Both rows locked in one order, so two writers never wait for each other in a circle.
        const auto rows = db_->Query(
            "SELECT player_id, rating, deviation, volatility FROM ratings "
            "WHERE player_id IN ($1, $2) ORDER BY player_id" +
                std::string(db_->RowLock()),
            {Int(match.players[0]), Int(match.players[1])});
        // Asked before any write, so a match sent twice changes the ratings once. If another
        // connection stores the same id after this test, the unique id makes the insert below a
        // conflict, and the rerun ends here with AlreadyRecorded.
        if (!db_->Query("SELECT 1 FROM matches WHERE id = $1", {match.id}).empty()) {
            return RecordOutcome::AlreadyRecorded;
        }
        // IN yields one row for each distinct id found, so fewer than two rows means that a player
        // has no rating.
        if (rows.size() != 2) {
            throw RecordStoreError(Kind::Rejected, "match " + match.id + ": an unknown player");
        }
        std::array<Glicko2Rating, 2> before;
        for (const SqlRow& row : rows) {
            // The rows come in order of player id, not of seat. With players {9, 4} the row of
            // player 4 comes first and goes to seat 1, then that of player 9 to seat 0.
            const int seat = SqlInt(row.at(0)) == match.players[0] ? 0 : 1;
            before[seat] = {SqlReal(row.at(1)), SqlReal(row.at(2)), SqlReal(row.at(3))};
        }
        // Both new ratings are worked out before either row is updated, so neither player is rated
        // against an opponent's already changed rating.
        const std::array<Glicko2Rating, 2> after = RateMatch(glicko_, before, match.result);
        // The match row goes in first, because match_players and rounds refer to it by foreign
        // key.
        db_->Query("INSERT INTO matches (id, ended_at, result, ending) VALUES ($1, $2, $3, $4)",
                   {match.id, Int(match.endedAt), std::string(MatchResultName(match.result)),
                    std::string(MatchEndingName(match.ending))});
        for (int seat = 0; seat < 2; ++seat) {
            // In a draw neither comparison holds, so both players gain a match and neither gains a
            // win.
            const bool won =
                match.result == (seat == 0 ? MatchResult::FirstWon : MatchResult::SecondWon);
            db_->Query(
                "UPDATE ratings SET rating = $1, deviation = $2, volatility = $3, "
                "matches = matches + 1, wins = wins + $4 WHERE player_id = $5",
                {after[seat].rating, after[seat].deviation, after[seat].volatility,
                 Int(won ? 1 : 0), Int(match.players[seat])});
            // The ratings on both sides of the match are stored with it, so the history can show
            // them later although the ratings table holds only the current ones.
            db_->Query(
                "INSERT INTO match_players (match_id, seat, player_id, rating_before, "
                "deviation_before, volatility_before, rating_after, deviation_after, "
                "volatility_after) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)",
                {match.id, Int(seat), Int(match.players[seat]), before[seat].rating,
                 before[seat].deviation, before[seat].volatility, after[seat].rating,
                 after[seat].deviation, after[seat].volatility});
        }
        // Rounds are numbered from 1 in playing order, so rounds[0] is stored as number 1, and
        // LoadMatch sorts by that number. Without a close both close_kind and closer are NULL; the
        // -1 of RoundRecord is not stored.
        for (std::size_t i = 0; i < match.rounds.size(); ++i) {
            const RoundRecord& round = match.rounds[i];
            db_->Query(
                "INSERT INTO rounds (match_id, number, points0, points1, close_kind, closer, "
                "deck_commitment) VALUES ($1, $2, $3, $4, $5, $6, $7)",
                {match.id, Int(static_cast<std::int64_t>(i) + 1), Int(round.points[0]),
                 Int(round.points[1]),
                 round.close ? SqlValue(std::string(CloseKindName(*round.close))) : SqlValue(),
                 round.close ? Int(round.closer) : SqlValue(), round.deckCommitment});
        }
        return RecordOutcome::Recorded;
    });
}

std::vector<LeaderboardEntry> SqlRecordStore::Leaderboard(int top) {
    std::lock_guard lock(mutex_);
    return Transact(false, [&] {
        std::vector<LeaderboardEntry> entries;
        // Players of equal rating share a place, so the id decides their order and keeps the list,
        // and where LIMIT cuts it, the same from call to call.
        for (const SqlRow& row :
             db_->Query(std::string(kLeaderboardColumns) + "ORDER BY r.rating DESC, p.id LIMIT $1",
                        {Int(Clamp(top))})) {
            entries.push_back(ReadEntry(row));
        }
        return entries;
    });
}

std::optional<LeaderboardEntry> SqlRecordStore::PlaceOf(PlayerId id) {
    std::lock_guard lock(mutex_);
    return Transact(false, [&]() -> std::optional<LeaderboardEntry> {
        // The shared text already ends in a WHERE clause, hence the AND. That clause asks for at
        // least one match, so a player who has not played gets nullopt, just as an unknown id
        // does.
        const auto rows = db_->Query(std::string(kLeaderboardColumns) + "AND p.id = $1", {Int(id)});
        if (rows.empty()) {
            return std::nullopt;
        }
        return ReadEntry(rows[0]);
    });
}

// Builds a full match from a head row of id, end time, result and ending, in the order LastMatches
// selects them, with one query for the seats and one for the rounds. The names come from the
// players table as it is now, so a player who has been renamed appears under the new name in old
// matches too.
StoredMatch SqlRecordStore::LoadMatch(const SqlRow& head) {
    StoredMatch stored;
    MatchRecord& match = stored.record;
    match.id = SqlText(head.at(0));
    match.endedAt = SqlInt(head.at(1));
    match.result = ParseStored(ParseMatchResult(SqlText(head.at(2))), SqlText(head.at(2)));
    match.ending = ParseStored(ParseMatchEnding(SqlText(head.at(3))), SqlText(head.at(3)));
    for (const SqlRow& row : db_->Query(
             "SELECT mp.seat, mp.player_id, p.name, mp.rating_before, mp.deviation_before, "
             "mp.volatility_before, mp.rating_after, mp.deviation_after, mp.volatility_after "
             "FROM match_players mp JOIN players p ON p.id = mp.player_id "
             "WHERE mp.match_id = $1",
             {match.id})) {
        const std::size_t seat = SqlInt(row.at(0)) == 0 ? 0 : 1;
        match.players[seat] = SqlInt(row.at(1));
        stored.names[seat] = SqlText(row.at(2));
        stored.before[seat] = {SqlReal(row.at(3)), SqlReal(row.at(4)), SqlReal(row.at(5))};
        stored.after[seat] = {SqlReal(row.at(6)), SqlReal(row.at(7)), SqlReal(row.at(8))};
    }
    for (const SqlRow& row :
         db_->Query("SELECT points0, points1, close_kind, closer, deck_commitment FROM rounds "
                    "WHERE match_id = $1 ORDER BY number",
                    {match.id})) {
        RoundRecord round;
        round.points = {static_cast<int>(SqlInt(row.at(0))), static_cast<int>(SqlInt(row.at(1)))};
        // For a NULL close the defaults of RoundRecord stay: no close and closer -1, which undoes
        // what RecordMatch stored.
        if (!SqlIsNull(row.at(2))) {
            round.close = ParseStored(ParseCloseKind(SqlText(row.at(2))), SqlText(row.at(2)));
            round.closer = static_cast<int>(SqlInt(row.at(3)));
        }
        round.deckCommitment = SqlText(row.at(4));
        match.rounds.push_back(std::move(round));
    }
    return stored;
}

std::vector<StoredMatch> SqlRecordStore::LastMatches(PlayerId id, int count) {
    std::lock_guard lock(mutex_);
    return Transact(false, [&] {
        std::vector<StoredMatch> matches;
        // Matches that ended in the same second are ordered by seq, the row id the database
        // assigned. Each match found costs LoadMatch two more queries, so a list of 10 takes 21,
        // all in the one transaction.
        for (const SqlRow& head :
             db_->Query("SELECT m.id, m.ended_at, m.result, m.ending FROM matches m "
                        "JOIN match_players mp ON mp.match_id = m.id WHERE mp.player_id = $1 "
                        "ORDER BY m.ended_at DESC, m.seq DESC LIMIT $2",
                        {Int(id), Int(Clamp(count))})) {
            matches.push_back(LoadMatch(head));
        }
        return matches;
    });
}
