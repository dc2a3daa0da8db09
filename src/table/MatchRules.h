#pragma once

#include <utility>

#include "table/TableRules.h"

// The rules of a match against the computer that need no table: the points of a round by kind
// of close, and whether a match is over after a round.
struct MatchRules {
    enum class TurnGame { SinglePlayer, MachinePlayer };
    using CloseGameType = TableRules::CloseKind;
    enum class MatchOutcome { Continue, PlayerWins, CpuWins };

    // Round points as {closer, opponent}. For a Tolvena close without jokers the closer's
    // points stay as they were since the round's reset (0).
    static std::pair<int, int> RoundPoints(CloseGameType type, int closerJokers, int closerDeadwood,
                                           int opponentDeadwood);

    // Totals after the round, this round included. A total above 100 loses and one below -100
    // wins; the human's going over 100 is looked at first, then the computer's going under -100.
    static MatchOutcome Decide(int playerTotal, int cpuTotal);
};
