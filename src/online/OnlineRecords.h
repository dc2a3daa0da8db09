#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class NetDataReader;

// The server's answers about lasting players: this player's rating and record, its last
// matches and the leaderboard. Each Read returns none when the message does not read whole.
namespace OnlineRecords {

struct Rating {
    int rating = 0;
    // Unknown once a match changed the rating (the last matches carry only the rating).
    std::optional<int> deviation;
};

struct IdentityAnswer {
    std::string issuedToken;  // empty unless a new token was issued now
    int rating = 0;
    int deviation = 0;
    int matches = 0;
    int wins = 0;
};

struct LastMatch {
    std::string opponent;
    bool won = false;
    int ending = 0;  // MatchEnd
    int ownTotal = 0;
    int opponentTotal = 0;
    int ratingAfter = 0;
};

struct LeaderboardRow {
    std::string name;
    int rating = 0;
    int deviation = 0;
    int matches = 0;
};

struct Leaderboard {
    std::vector<LeaderboardRow> rows;
    int ownPlace = 0;  // 0: not ranked
    int ownRating = 0;
};

inline constexpr int kMaxLastMatches = 10;
inline constexpr int kMaxLeaderboardRows = 20;

std::optional<IdentityAnswer> ReadIdentity(NetDataReader& reader);
std::optional<std::vector<LastMatch>> ReadLastMatches(NetDataReader& reader);
std::optional<Leaderboard> ReadLeaderboard(NetDataReader& reader);

}  // namespace OnlineRecords
