#pragma once

// The orders of the human's row that the options offer, and the sort button's cycle through
// them: by rank, by suit, free (the player's own order).
class HandOrder {
  public:
    enum class Kind { Rank, Suit, Free };

    // The order the stored options choose.
    static Kind From(bool byRank, bool bySuit, bool manual);
    static Kind Next(Kind kind);
    // The button's caption for the order it shows.
    static const char* Caption(Kind kind, bool spanish);
};
