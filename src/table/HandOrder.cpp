/*
 * Maps the stored sort flags to one order and steps the sort button through rank, suit, free and
 * back to rank.
 */
#include "table/HandOrder.h"

HandOrder::Kind HandOrder::From(bool byRank, bool bySuit, bool manual) {
    if (manual) {
        return Kind::Free;
    }
    // Manual has already won over both flags; here suit needs rank to be off, so both on or both
    // off give rank.
    return bySuit && !byRank ? Kind::Suit : Kind::Rank;
}

HandOrder::Kind HandOrder::Next(Kind kind) {
    switch (kind) {
        case Kind::Rank:
            return Kind::Suit;
        case Kind::Suit:
            return Kind::Free;
        case Kind::Free:
            break;
    }
    return Kind::Rank;
}

const char* HandOrder::Caption(Kind kind, bool spanish) {
    switch (kind) {
        case Kind::Rank:
            return spanish ? "⇅ Número" : "⇅ Rank";
        case Kind::Suit:
            return spanish ? "⇅ Palo" : "⇅ Suit";
        case Kind::Free:
            break;
    }
    return spanish ? "⇅ Libre" : "⇅ Free";
}
