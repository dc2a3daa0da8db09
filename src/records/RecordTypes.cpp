/*
 * Turns the enums of a match record into names and back, checks a record's fields, and computes
 * both players' new ratings from a result. The functions keep no state. MatchRecordProblem answers
 * with the first broken rule as text, or an empty string when the record passes.
 */
#include "records/RecordTypes.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The position of a name is the value of its enumerator, in both directions: a new name must take
// the same place here as in its enum.
constexpr const char* kCloseNames[] = {"knock", "menosdiez", "runcolor"};
constexpr const char* kEndingNames[] = {"points", "time", "violation", "departure", "concession"};
constexpr const char* kResultNames[] = {"first", "second", "draw"};

// Compares exactly, case included; an unknown name gives nullopt. N comes from the array, so the
// loop cannot run past it.
template <class E, std::size_t N>
std::optional<E> ParseName(const char* const (&names)[N], std::string_view name) {
    for (std::size_t i = 0; i < N; ++i) {
        if (name == names[i]) {
            return static_cast<E>(i);
        }
    }
    return std::nullopt;
}

bool IsIdChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

// True for empty text too, so a round without a commitment passes.
bool IsLowerHex(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

constexpr std::size_t kMaxIdLength = 64;
constexpr std::size_t kMaxCommitmentLength = 128;
constexpr std::size_t kMaxRounds = 1000;
constexpr int kMaxRoundPoints = 10000;

}  // namespace

const char* CloseKindName(CloseKind kind) {
    return kCloseNames[static_cast<int>(kind)];
}
const char* MatchEndingName(MatchEnding ending) {
    return kEndingNames[static_cast<int>(ending)];
}
const char* MatchResultName(MatchResult result) {
    return kResultNames[static_cast<int>(result)];
}

std::optional<CloseKind> ParseCloseKind(std::string_view name) {
    return ParseName<CloseKind>(kCloseNames, name);
}
std::optional<MatchEnding> ParseMatchEnding(std::string_view name) {
    return ParseName<MatchEnding>(kEndingNames, name);
}
std::optional<MatchResult> ParseMatchResult(std::string_view name) {
    return ParseName<MatchResult>(kResultNames, name);
}

std::string MatchRecordProblem(const MatchRecord& match) {
    if (match.id.empty() || match.id.size() > kMaxIdLength ||
        !std::all_of(match.id.begin(), match.id.end(), IsIdChar)) {
        return "the match id must be 1 to 64 letters, digits, '_' or '-'";
    }
    if (match.players[0] <= 0 || match.players[1] <= 0) {
        return "a match needs two players";
    }
    if (match.players[0] == match.players[1]) {
        return "a player cannot play against himself";
    }
    if (match.rounds.size() > kMaxRounds) {
        return "too many rounds";
    }
    for (const RoundRecord& round : match.rounds) {
        if (std::abs(round.points[0]) > kMaxRoundPoints ||
            std::abs(round.points[1]) > kMaxRoundPoints) {
            return "round points out of range";
        }
        // The second half catches what the first lets by: no close with closer 2 compares false
        // with false, but 2 is not -1. A close with closer -1 already fails the first, as true
        // against false.
        if (round.close.has_value() != (round.closer == 0 || round.closer == 1) ||
            (!round.close && round.closer != -1)) {
            return "a round's closer must be seat 0 or 1 exactly when it has a close";
        }
        if (round.deckCommitment.size() > kMaxCommitmentLength ||
            round.deckCommitment.size() % 2 != 0 || !IsLowerHex(round.deckCommitment)) {
            return "a deck commitment must be lower-case hex";
        }
    }
    return "";
}

std::array<Glicko2Rating, 2> RateMatch(const Glicko2& glicko,
                                       const std::array<Glicko2Rating, 2>& before,
                                       MatchResult result) {
    const double first = result == MatchResult::FirstWon    ? 1.0
                         : result == MatchResult::SecondWon ? 0.0
                                                            : 0.5;
    // Each entry is the game as one player sees it: the opponent's old rating and the player's own
    // score, so a win for the first gives 1.0 and 0.0. Both use `before`; feeding one new rating
    // into the other update would make the outcome depend on the order.
    const Glicko2Game games[2] = {{before[1], first}, {before[0], 1.0 - first}};
    return {glicko.Update(before[0], std::span(&games[0], 1)),
            glicko.Update(before[1], std::span(&games[1], 1))};
}
