/*
 * Copies a scored round into the summary's facts without computing points, so it must run after
 * scoring has updated both hands.
 */
#include "table/RoundFacts.h"

#include <string>

#include "hand/Player.h"

RoundSummary::Facts RoundFacts::Gather(const RoundSummary& summary, std::string_view rivalName,
                                       const Player& player, const Player& rival,
                                       const Close& close) {
    RoundSummary::Facts f;
    f.playerName = summary.PlayerName();
    f.rivalName = std::string(rivalName);
    f.playerClosed = close.playerClosed;
    f.kind = close.kind;
    // The deadwood is that of whichever side closed, so playerClosed must match the hands passed
    // in.
    f.closerDeadwood = close.playerClosed ? player.GetDeadwood() : rival.GetDeadwood();
    f.playerLaidOff = close.playerLaidOff;
    f.rivalLaidOff = close.rivalLaidOff;
    f.playerRound = player.roundPoints;
    f.rivalRound = rival.roundPoints;
    f.playerTotal = player.totalPoints;
    f.rivalTotal = rival.totalPoints;
    return f;
}
