#pragma once

#include <cstdint>

// Codes the server sends in ErrorMatch. A move the server refuses abandons the match: both
// players get the code. Code 0 is also the answer to a client's own ErrorMatch.
enum class ServerError : std::int32_t {
    OutOfStep = 0,            // a client reported its table out of step
    NotYourTurn = 1,          // a move by the player whose turn it is not
    WrongHandSize = 2,        // a draw with eight cards, a discard with seven, ...
    CardNotThere = 3,         // the card is unknown or not where the move says
    CloseNotAllowed = 4,      // the hand may not make that close now
    LayoffNotAllowed = 5,     // the card does not fit the closer's melds, or no lay-off now
    ReshuffleNotAllowed = 6,  // the stock is not empty, or the pile sent is not the server's
    WrongPhase = 7,           // the move does not belong to this stage of the round
    InvalidName = 8,          // Player_Ready with a name the name rule refuses
    UnsupportedVersion = 9,   // a client without Hello on a server that offers no protocol 1
    NameTaken = 10,           // Player_Ready with a name another player's token holds
};
