/*
 * Keeps ten integers per CPU level in the preference store. Each record call reads a whole level
 * into a struct, updates it and writes all ten values back with one save at the end. Nothing is
 * cached between calls, so the store holds the only state.
 */
#include "frontend/MatchStatistics.h"

#include <algorithm>

#include "platform/PreferenceStore.h"

namespace {

// Read and Write match these names to Level members by position, so a change of order has to be
// made in all three. The names are also part of the stored keys: renaming one leaves its old
// values unread.
constexpr std::array<std::string_view, 10> kFields = {
    "Played",  "Won",       "Rounds",     "Knocks", "MenosDiez",
    "Tolvena", "BestRound", "WorstRound", "Streak", "BestStreak",
};

}  // namespace

// 3 gives 3 and 5 gives 5, while -1, 4 and 6 all give 4.
int MatchStatistics::LevelIndex(int cpuLevel) {
    return (cpuLevel >= 0 && cpuLevel <= 3) || cpuLevel == 5 ? cpuLevel : 4;
}

std::string MatchStatistics::Key(std::string_view field, int level) {
    return "stats" + std::string(field) + std::to_string(LevelIndex(level));
}

const std::array<std::string_view, 10>& MatchStatistics::Fields() {
    return kFields;
}

MatchStatistics::Level MatchStatistics::Read(int cpuLevel) const {
    const int level = LevelIndex(cpuLevel);
    auto get = [&](std::size_t field) { return store_.GetInt(Key(kFields[field], level), 0); };
    Level s;
    s.played = get(0);
    s.won = get(1);
    s.rounds = get(2);
    s.knocks = get(3);
    s.menosDiez = get(4);
    s.tolvena = get(5);
    s.bestRound = get(6);
    s.worstRound = get(7);
    s.streak = get(8);
    s.bestStreak = get(9);
    return s;
}

void MatchStatistics::Write(int level, const Level& s) {
    const std::array<int, 10> values = {s.played,    s.won,       s.rounds,    s.knocks,
                                        s.menosDiez, s.tolvena,   s.bestRound, s.worstRound,
                                        s.streak,    s.bestStreak};
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        store_.SetInt(Key(kFields[i], level), values[i]);
    }
    store_.Save();
}

void MatchStatistics::RecordRound(int cpuLevel, int playerRoundPoints, bool playerClosed,
                                  CloseKind kind) {
    Level s = Read(cpuLevel);
    // The first round sets both extremes. Starting from the default 0 instead, std::min would keep
    // bestRound at 0 for every positive score.
    if (s.rounds == 0) {
        s.bestRound = playerRoundPoints;
        s.worstRound = playerRoundPoints;
    } else {
        s.bestRound = std::min(s.bestRound, playerRoundPoints);
        s.worstRound = std::max(s.worstRound, playerRoundPoints);
    }
    s.rounds += 1;
    // A round the player did not close still counts in rounds and the extremes, but in none of the
    // close counters.
    if (playerClosed) {
        switch (kind) {
            case CloseKind::knock:
                s.knocks += 1;
                break;
            case CloseKind::menosdiez:
                s.menosDiez += 1;
                break;
            case CloseKind::runcolor:
                s.tolvena += 1;
                break;
        }
    }
    Write(cpuLevel, s);
}

void MatchStatistics::RecordMatch(int cpuLevel, bool playerWon) {
    Level s = Read(cpuLevel);
    s.played += 1;
    if (playerWon) {
        s.won += 1;
        // A change of sign restarts the count: a win after -3 gives 1, and a loss after 4 gives
        // -1.
        s.streak = s.streak > 0 ? s.streak + 1 : 1;
        s.bestStreak = std::max(s.bestStreak, s.streak);
    } else {
        s.streak = s.streak < 0 ? s.streak - 1 : -1;
    }
    Write(cpuLevel, s);
}

void MatchStatistics::Reset() {
    // Indices 0 to 5 each map to themselves in LevelIndex, so the loop reaches every key; each
    // level is saved separately.
    for (int level = 0; level < kLevels; ++level) {
        Write(level, Level{});
    }
}
