/*
 * Decodes the server's answers field by field from a NetDataReader into plain structs, so the
 * order of the reads is the message layout. The two list readers take a row count through Count
 * first, then fill that many rows. Failure is tested once, after the last field, which relies on
 * the reader keeping Failed() set; a partly filled result is then dropped whole.
 */
#include "online/OnlineRecords.h"

#include "protocol/NetDataReader.h"

namespace OnlineRecords {

namespace {

// A count the answer may carry: from 0 to `most`.
std::optional<int> Count(NetDataReader& reader, int most) {
    const std::int32_t n = reader.GetInt();
    // A negative count would become a huge size in the callers' allocations. With `most` at 10,
    // counts 0 and 10 pass and 11 does not.
    if (reader.Failed() || n < 0 || n > most) {
        return std::nullopt;
    }
    return n;
}

}  // namespace

std::optional<IdentityAnswer> ReadIdentity(NetDataReader& reader) {
    IdentityAnswer a;
    a.issuedToken = reader.GetString();
    a.rating = reader.GetInt();
    a.deviation = reader.GetInt();
    a.matches = reader.GetInt();
    a.wins = reader.GetInt();
    if (reader.Failed()) {
        return std::nullopt;
    }
    return a;
}

std::optional<std::vector<LastMatch>> ReadLastMatches(NetDataReader& reader) {
    const std::optional<int> n = Count(reader, kMaxLastMatches);
    if (!n) {
        return std::nullopt;
    }
    std::vector<LastMatch> matches(static_cast<std::size_t>(*n));
    for (LastMatch& m : matches) {
        m.opponent = reader.GetString();
        m.won = reader.GetBool();
        m.ending = reader.GetInt();
        m.ownTotal = reader.GetInt();
        m.opponentTotal = reader.GetInt();
        m.ratingAfter = reader.GetInt();
    }
    if (reader.Failed()) {
        return std::nullopt;
    }
    return matches;
}

std::optional<Leaderboard> ReadLeaderboard(NetDataReader& reader) {
    const std::optional<int> n = Count(reader, kMaxLeaderboardRows);
    if (!n) {
        return std::nullopt;
    }
    Leaderboard board;
    board.rows.resize(static_cast<std::size_t>(*n));
    for (LeaderboardRow& row : board.rows) {
        row.name = reader.GetString();
        row.rating = reader.GetInt();
        row.deviation = reader.GetInt();
        row.matches = reader.GetInt();
    }
    // The player's own place and rating follow the rows, so they read correctly only after exactly
    // the counted rows.
    board.ownPlace = reader.GetInt();
    board.ownRating = reader.GetInt();
    if (reader.Failed()) {
        return std::nullopt;
    }
    return board;
}

}  // namespace OnlineRecords
