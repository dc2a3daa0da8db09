/*
 * Checks the pure rules that turn stored settings into groups of toggles, and joker toggles back
 * into a scheme. They need no scene or store. Stored numbers outside the expected ones still have
 * to give one clear choice.
 */
#include "frontend/OptionGroups.h"

#include <gtest/gtest.h>

namespace {

TEST(OptionGroupsTest, JokerSchemeShowsExactlyOneToggle) {
    struct Case {
        int stored;
        bool none, ace, two;
    };
    // Only 0 and 1 have toggles of their own; 2 and out-of-range values such as -1 and 7 show as
    // two jokers.
    const Case cases[] = {
        {0, true, false, false},  {1, false, true, false}, {2, false, false, true},
        {-1, false, false, true}, {7, false, false, true},
    };
    for (const auto& c : cases) {
        const auto t = OptionGroups::TogglesForJokerScheme(c.stored);
        EXPECT_EQ(t.none, c.none) << c.stored;
        EXPECT_EQ(t.aceOfOros, c.ace) << c.stored;
        EXPECT_EQ(t.twoJokers, c.two) << c.stored;
    }
}

TEST(OptionGroupsTest, SchemeShownFirstOnWinsAndNoneWhenAllOff) {
    using T = OptionGroups::JokerToggles;
    EXPECT_EQ(OptionGroups::JokerSchemeShown(T{true, true, true}), 0);
    EXPECT_EQ(OptionGroups::JokerSchemeShown(T{false, true, true}), 1);
    EXPECT_EQ(OptionGroups::JokerSchemeShown(T{false, false, true}), 2);
    // An empty result keeps "nothing chosen" apart from scheme 0, which means no jokers.
    EXPECT_FALSE(OptionGroups::JokerSchemeShown(T{false, false, false}).has_value());
}

TEST(OptionGroupsTest, DeckToggleStandsForFortyOnly) {
    EXPECT_TRUE(OptionGroups::ShowsDeck40(40));
    for (int size : {48, 44, 0, -40, 52}) {
        EXPECT_FALSE(OptionGroups::ShowsDeck40(size)) << size;
    }
}

TEST(OptionGroupsTest, OrderingShowsWhatTheMatchDoes) {
    struct Case {
        int rank, suit, free;
        bool showRank, showSuit, showFree;
    };
    // Free wins over both others. Without it, suit shows only when suit is 1 and rank is not, and
    // everything else falls back to rank.
    const Case cases[] = {
        {1, 0, 0, true, false, false}, {0, 1, 0, false, true, false},
        {1, 1, 0, true, false, false},  // both set order by rank in the match
        {0, 0, 0, true, false, false},  // neither set orders by rank too
        {0, 0, 1, false, false, true}, {1, 1, 1, false, false, true},
        {2, 1, 0, false, true, false},  // only exactly 1 counts as on
    };
    for (const auto& c : cases) {
        const auto t = OptionGroups::TogglesForOrdering(c.rank, c.suit, c.free);
        EXPECT_EQ(t.rank, c.showRank) << c.rank << c.suit << c.free;
        EXPECT_EQ(t.suit, c.showSuit) << c.rank << c.suit << c.free;
        EXPECT_EQ(t.free, c.showFree) << c.rank << c.suit << c.free;
    }
}

}  // namespace
