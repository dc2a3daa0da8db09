#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/Glicko2.h"

// What the record stores keep: players, their ratings and their decided matches.

using PlayerId = std::int64_t;

enum class CloseKind { Knock, MenosDiez, RunColor };
// How a decided match ended: on points, a turn's time-out, a rule violation, a player who left
// or one who conceded.
enum class MatchEnding { Points, Time, Violation, Departure, Concession };
enum class MatchResult { FirstWon, SecondWon, Draw };

// Names as stored: "knock", "menosdiez", "runcolor"; "points", "time", "violation",
// "departure", "concession"; "first", "second", "draw".
const char* CloseKindName(CloseKind kind);
const char* MatchEndingName(MatchEnding ending);
const char* MatchResultName(MatchResult result);
std::optional<CloseKind> ParseCloseKind(std::string_view name);
std::optional<MatchEnding> ParseMatchEnding(std::string_view name);
std::optional<MatchResult> ParseMatchResult(std::string_view name);

struct RoundRecord {
    std::array<int, 2> points{};     // the round's points of each seat
    std::optional<CloseKind> close;  // empty when the round ended without a close
    int closer = -1;                 // seat that closed (0 or 1), -1 without a close
    std::string deckCommitment;      // the round's deck commitment, lower-case hex

    bool operator==(const RoundRecord&) const = default;
};

struct MatchRecord {
    std::string id;  // unique per match: 1 to 64 of A-Z a-z 0-9 _ -
    std::array<PlayerId, 2> players{};
    std::vector<RoundRecord> rounds;
    MatchResult result = MatchResult::Draw;
    MatchEnding ending = MatchEnding::Points;
    std::int64_t endedAt = 0;  // seconds since the Unix epoch

    bool operator==(const MatchRecord&) const = default;
};

// "" for a record a store accepts, else what is wrong with it.
std::string MatchRecordProblem(const MatchRecord& match);

struct PlayerRecord {
    PlayerId id = 0;
    std::string name;
    Glicko2Rating rating;
    int matches = 0;
    int wins = 0;
};

struct LeaderboardEntry {
    int place = 0;  // 1 for the best; players of equal rating share a place
    PlayerRecord player;
};

// A decided match as stored, with both names and both ratings before and after it.
struct StoredMatch {
    MatchRecord record;
    std::array<std::string, 2> names;
    std::array<Glicko2Rating, 2> before;
    std::array<Glicko2Rating, 2> after;
};

enum class NameRefusal { None, Invalid, Taken };

struct NameClaim {
    PlayerId player = 0;  // the token's player when accepted
    NameRefusal refusal = NameRefusal::None;
    std::string reason;  // for the player, when refused

    bool Accepted() const { return refusal == NameRefusal::None; }
};

enum class RecordOutcome { Recorded, AlreadyRecorded, Queued };

// Both players' ratings after a match between them: one rating period of one game each, both
// from the ratings before the match.
std::array<Glicko2Rating, 2> RateMatch(const Glicko2& glicko,
                                       const std::array<Glicko2Rating, 2>& before,
                                       MatchResult result);
