#pragma once

#include <iosfwd>

// Runs a script of questions against one computer player (the `tolvena-cli cpu` command).
//
// Input, one JSON document:
//   {"deck":48, "jokers":2, "level":3, "seed":1, "closeLimit":5, "sixCards":1, "steps":[...]}
// (defaults: deck 48, jokers 2, level 3, seed 1, closeLimit 5, sixCards 1, steps []).
// Each step may hold "hand" (ids in display order; replaces the hand), "usedCards" (the discard
// pile, oldest first), "cardsTakenByPlayer" (replaces that list), "totalPoints" (the CPU's
// total), "playerPoints", "draw" (forces the Normal level's draw; null lifts it), "ask"
// ("IsValidCard" with "card", "ThrowCard", "CpuCanClose" or "none"). A key left out means
// "usedCards" empty and "playerPoints" 0; every other key keeps the value of the step before.
// Each step evaluates the hand, then asks, and prints one JSON line with the answer and the
// player's knowledge.
//
// Returns 0, or 2 after one error line on err for bad JSON (a number beyond a double, nesting
// deeper than 16 levels included), an unknown key, id or "ask", a value of the wrong type, a
// level outside 0 to 5, a repeated id or more than eight cards in a hand. The line shows only
// the start of a long bad value. On an error nothing is printed on out.
class CpuScript {
  public:
    static int Run(std::istream& in, std::ostream& out, std::ostream& err);
};
