#pragma once

#include <optional>

// How the grouped options (deck size, joker scheme, hand ordering) map between stored values
// and their toggles. Each group shows exactly one toggle on; a stored value that no toggle
// stands for shows the nearest one, and the options screen then stores what it shows.
class OptionGroups {
  public:
    struct JokerToggles {
        bool none = false;
        bool aceOfOros = false;
        bool twoJokers = false;
    };
    struct OrderToggles {
        bool rank = false;
        bool suit = false;
        bool free = false;
    };

    // 0 -> no jokers, 1 -> ace of oros, any other value -> two extra jokers.
    static JokerToggles TogglesForJokerScheme(int stored);
    // The scheme the toggles show, first on wins: 0, 1, 2; none when all three are off.
    static std::optional<int> JokerSchemeShown(const JokerToggles& toggles);

    // The 40 toggle stands for exactly 40; every other stored size shows 48.
    static bool ShowsDeck40(int storedDeckSize) { return storedDeckSize == 40; }

    // One ordering toggle on, as the match would order the hand: free when "freeValue" is 1,
    // else suit when only "suitValue" is 1, else rank (both or neither set also order by rank).
    static OrderToggles TogglesForOrdering(int rankValue, int suitValue, int freeValue);
};
