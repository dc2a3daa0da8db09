#pragma once

#include <array>
#include <string>
#include <string_view>

#include "frontend/CloseKind.h"

class PreferenceStore;

// Statistics of the matches against the computer, one set per CPU level, kept in the
// preference store beside (and apart from) the running totals. Each write is saved at once.
//
//     MatchStatistics stats(store);
//     stats.RecordRound(level, player.roundPoints, humanClosed, closeKind);
//     stats.RecordMatch(level, humanWon);   // once per decided match
class MatchStatistics {
  public:
    // Levels 0..5 (5 is Maestro); any other level number plays Extreme and counts as 4.
    static constexpr int kLevels = 6;

    struct Level {
        int played = 0;
        int won = 0;
        int rounds = 0;
        // Closes made by the player, by kind.
        int knocks = 0;
        int menosDiez = 0;
        int tolvena = 0;
        // The player's lowest and highest round points; meaningful once rounds > 0.
        int bestRound = 0;
        int worstRound = 0;
        // Positive: matches won in a row; negative: lost in a row.
        int streak = 0;
        int bestStreak = 0;
    };

    explicit MatchStatistics(PreferenceStore& store) : store_(store) {}

    static int LevelIndex(int cpuLevel);
    // The store key of one field of one level, e.g. "statsPlayed1".
    static std::string Key(std::string_view field, int level);
    // Every key the statistics write.
    static const std::array<std::string_view, 10>& Fields();

    Level Read(int cpuLevel) const;
    void RecordRound(int cpuLevel, int playerRoundPoints, bool playerClosed, CloseKind kind);
    void RecordMatch(int cpuLevel, bool playerWon);
    // Sets every statistics key of every level to 0; the totals and the online record stay.
    void Reset();

  private:
    void Write(int level, const Level& s);

    PreferenceStore& store_;
};
