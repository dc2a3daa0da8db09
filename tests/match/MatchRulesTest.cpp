/*
 * Tables of inputs and expected results pin down the points of a round, the end of a match, the
 * clamping of stored settings and the alert texts. The functions are called directly on plain
 * values, so no scene or frame loop runs. The two rule tables belong together: the 101 points
 * given by one kind of close are just over the 100 that the match decision still tolerates. Checks
 * inside the loops are non-fatal and print their inputs, so one run reports each failing row.
 */
#include "match/MatchSettings.h"
#include "match/MatchTexts.h"
#include "table/MatchRules.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using Close = MatchRules::CloseGameType;
using Outcome = MatchRules::MatchOutcome;

struct RoundCase {
    Close type;
    int jokers;
    int closer;
    int opponent;
    int wantCloser;
    int wantOpponent;
};

TEST(MatchRulesTest, RoundPointsByKindOfClose) {
    // A knock passes both counts through unchanged, whatever the jokers. The closer's 0 turns into
    // -10 for menosdiez, and for runcolor into -25 with two jokers but -50 with one or three.
    // Without jokers runcolor leaves the closer at 0 and replaces the opponent's 30 with 101.
    const RoundCase cases[] = {
        {Close::knock, 0, 3, 12, 3, 12},       {Close::knock, 2, 5, 0, 5, 0},
        {Close::menosdiez, 1, 0, 17, -10, 17}, {Close::runcolor, 2, 0, 30, -25, 30},
        {Close::runcolor, 1, 0, 30, -50, 30},  {Close::runcolor, 3, 0, 30, -50, 30},
        {Close::runcolor, 0, 0, 30, 0, 101},
    };
    for (const auto& c : cases) {
        auto [closer, opponent] = MatchRules::RoundPoints(c.type, c.jokers, c.closer, c.opponent);
        EXPECT_EQ(closer, c.wantCloser) << static_cast<int>(c.type) << " j=" << c.jokers;
        EXPECT_EQ(opponent, c.wantOpponent) << static_cast<int>(c.type) << " j=" << c.jokers;
    }
}

TEST(MatchRulesTest, MatchEndThresholdsAndPrecedence) {
    struct Case {
        int player, cpu;
        Outcome want;
    };
    // Both limits are strict, so 100 and -100 play on. The order of the checks shows only where
    // two limits are crossed with different winners: {-150, -101} goes to the computer although
    // the human is under -100 too.
    const Case cases[] = {
        {100, 100, Outcome::Continue},    {-100, -100, Outcome::Continue},
        {101, 0, Outcome::CpuWins},       {105, 50, Outcome::CpuWins},  // 95 + 10
        {-105, 20, Outcome::PlayerWins},                                // -95 with "-10"
        {0, 101, Outcome::PlayerWins},    {0, -101, Outcome::CpuWins},
        {101, -150, Outcome::CpuWins},   // the human's going over 100 decides first
        {-150, -101, Outcome::CpuWins},  // then the computer's going under -100
        {-101, 150, Outcome::PlayerWins}, {150, 150, Outcome::CpuWins},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchRules::Decide(c.player, c.cpu), c.want) << c.player << " : " << c.cpu;
    }
}

TEST(MatchSettingsTest, ClampsOfTheStoredValues) {
    EXPECT_EQ(MatchSettings::DeckSize(52), 48);
    EXPECT_EQ(MatchSettings::DeckSize(44), 48);
    EXPECT_EQ(MatchSettings::DeckSize(40), 40);
    // Values outside the range give 5 instead of the nearest limit, so 2.9 does not become 3;
    // inside it the fraction is cut off. Converting NaN or 1e30 to int is undefined in C++, so the
    // range has to be tested before a cast.
    EXPECT_EQ(MatchSettings::CloseNumber(2.9f), 5);
    EXPECT_EQ(MatchSettings::CloseNumber(3.7f), 3);
    EXPECT_EQ(MatchSettings::CloseNumber(3.99f), 3);
    EXPECT_EQ(MatchSettings::CloseNumber(4.0f), 4);
    EXPECT_EQ(MatchSettings::CloseNumber(6.0f), 5);
    EXPECT_EQ(MatchSettings::CloseNumber(std::numeric_limits<float>::quiet_NaN()), 5);
    EXPECT_EQ(MatchSettings::CloseNumber(1e30f), 5);
    EXPECT_EQ(MatchSettings::TypeJoker(-1), 2);
    EXPECT_EQ(MatchSettings::TypeJoker(7), 2);
    EXPECT_EQ(MatchSettings::TypeJoker(0), 0);
    EXPECT_EQ(MatchSettings::TypeJoker(1), 1);
    EXPECT_EQ(MatchSettings::SixCards(2), 1);
    EXPECT_EQ(MatchSettings::SixCards(0), 0);
    // The level is ten times the stored value, cut to a whole number: 0.35 gives 3.5 and then 3.
    // 1.0 still gives 10, while the huge 1e30 falls back to 4.
    EXPECT_EQ(MatchSettings::CpuLevel(0.1f), 1);
    EXPECT_EQ(MatchSettings::CpuLevel(0.35f), 3);
    EXPECT_EQ(MatchSettings::CpuLevel(0.45f), 4);
    EXPECT_EQ(MatchSettings::CpuLevel(1.0f), 10);
    EXPECT_EQ(MatchSettings::CpuLevel(0.0f), 0);
    EXPECT_EQ(MatchSettings::CpuLevel(1e30f), 4);
    EXPECT_FLOAT_EQ(MatchSettings::TimeTransition(0.5f), 0.65f);
    EXPECT_FLOAT_EQ(MatchSettings::TimeTransition(std::numeric_limits<float>::infinity()), 0.65f);
}

TEST(MatchSettingsTest, RankAndSuitOrderingRule) {
    struct Case {
        int rank, suit, free;
        bool byRank, bySuit, manual;
    };
    // Rank wins when both flags are 0 or both are 1, and suit needs its own 1 with rank at 0. A
    // rank of 2 turns on neither order. Manual is independent, so it can be on together with rank.
    const Case cases[] = {
        {0, 0, 0, true, false, false},  {1, 1, 0, true, false, false},
        {0, 1, 0, false, true, false},  {1, 0, 1, true, false, true},
        {2, 0, 2, false, false, false},  // only exactly 1 counts as on
    };
    for (const auto& c : cases) {
        MatchSettings s;
        s.SetOrdering(c.rank, c.suit, c.free);
        EXPECT_EQ(s.sortByRank, c.byRank) << c.rank << c.suit;
        EXPECT_EQ(s.sortBySuit, c.bySuit) << c.rank << c.suit;
        EXPECT_EQ(s.sortByManual, c.manual) << c.free;
    }
}

TEST(MatchTextsTest, AlertsInBothLanguages) {
    // A language other than "es" gets the English texts, as "fr" shows. EXPECT_STREQ compares
    // bytes, so the trailing space of "Shuffling " and the encoding of the accented letter both
    // count.
    MatchTexts en("en"), es("es"), other("fr");
    EXPECT_FALSE(other.Spanish());
    EXPECT_STREQ(en.DealAlert(false), "You receive");
    EXPECT_STREQ(es.DealAlert(true), "Repartes");
    EXPECT_STREQ(en.ShuffleAlert(), "Shuffling ");
    EXPECT_STREQ(es.CloseAlert(Close::runcolor), "Tolvená");
    EXPECT_STREQ(en.CloseAlert(Close::knock), "Knock");
    EXPECT_STREQ(es.MatchResult(false), "HAS PERDIDO");
    EXPECT_STREQ(en.MatchResult(true), "YOU WIN");
}

}  // namespace
