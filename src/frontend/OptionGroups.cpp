/*
 * Translates stored option numbers into toggle states and back, keeping no state; each mapping to
 * toggles ends in a catch-all branch, so one toggle is on whatever was stored.
 */
#include "frontend/OptionGroups.h"

OptionGroups::JokerToggles OptionGroups::TogglesForJokerScheme(int stored) {
    JokerToggles toggles;
    if (stored == 0) {
        toggles.none = true;
    } else if (stored == 1) {
        toggles.aceOfOros = true;
    } else {
        // A stored 7 lands here too, and JokerSchemeShown reads the result back as 2.
        toggles.twoJokers = true;
    }
    return toggles;
}

std::optional<int> OptionGroups::JokerSchemeShown(const JokerToggles& toggles) {
    if (toggles.none) {
        return 0;
    }
    if (toggles.aceOfOros) {
        return 1;
    }
    if (toggles.twoJokers) {
        return 2;
    }
    return std::nullopt;
}

OptionGroups::OrderToggles OptionGroups::TogglesForOrdering(int rankValue, int suitValue,
                                                            int freeValue) {
    OrderToggles toggles;
    if (freeValue == 1) {
        toggles.free = true;
    } else if (suitValue == 1 && rankValue != 1) {
        // Rank 0 with suit 1 gives suit; 1 with 1 falls through to rank.
        toggles.suit = true;
    } else {
        toggles.rank = true;
    }
    return toggles;
}
