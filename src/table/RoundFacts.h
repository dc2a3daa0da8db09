#pragma once

#include <string_view>

#include "table/RoundSummary.h"
#include "table/TableRules.h"

class Player;

// Gathers what the round summary says of a scored round, the same way on the table against the
// computer and on the online table: the names as the avatars say them, how the round was
// closed, and the points of both hands as the scoring left them.
class RoundFacts {
  public:
    // How the round ended.
    struct Close {
        bool playerClosed = true;
        TableRules::CloseKind kind = TableRules::CloseKind::knock;
        int playerLaidOff = 0;  // cards the person laid off onto the other's melds
        int rivalLaidOff = 0;   // cards the other side laid off onto the person's
    };

    // `player` and `rival` are evaluated and carry the round's points and the new totals.
    static RoundSummary::Facts Gather(const RoundSummary& summary, std::string_view rivalName,
                                      const Player& player, const Player& rival,
                                      const Close& close);
};
