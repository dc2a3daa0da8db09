/*
 * Scores a closed round and judges the match from the new totals, using only the numbers passed
 * in.
 */
#include "table/MatchRules.h"

std::pair<int, int> MatchRules::RoundPoints(CloseGameType type, int closerJokers,
                                            int closerDeadwood, int opponentDeadwood) {
    switch (type) {
        case CloseGameType::knock:
            return {closerDeadwood, opponentDeadwood};
        case CloseGameType::menosdiez:
            return {-10, opponentDeadwood};
        case CloseGameType::runcolor:
            if (closerJokers == 0) {
                // 101 is one over the limit in Decide, so an opponent whose total was 0 or more
                // loses the match.
                return {0, 101};
            }
            return {closerJokers == 2 ? -25 : -50, opponentDeadwood};
    }
    return {0, 0};
}

MatchRules::MatchOutcome MatchRules::Decide(int playerTotal, int cpuTotal) {
    if (playerTotal > 100) {
        return MatchOutcome::CpuWins;
    }
    if (playerTotal >= -100 && cpuTotal >= -100 && cpuTotal <= 100) {
        return MatchOutcome::Continue;
    }
    // The player is at most 100 here. With -105 against -110 both are under -100 and the computer
    // wins; what remains is a player under -100 or a computer over 100.
    if (cpuTotal < -100) {
        return MatchOutcome::CpuWins;
    }
    return MatchOutcome::PlayerWins;
}
