#pragma once

class Card;

// Two cards of one suit whose values differ by exactly 2 and that no group holds together: the
// missing middle card would make a run. cardA comes first in the evaluation order (the lower one).
// value classifies how much the two cards are already used by groups (0 to 4).
struct AlmostCombine {
    Card* cardA = nullptr;
    Card* cardB = nullptr;
    int value = 0;
};
