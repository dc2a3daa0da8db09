// Whole matches through the simulator: the figures depend on the seed only, never on how the
// matches are spread over threads, and neither seat starts more matches than the other.
#include <gtest/gtest.h>

#include <utility>

#include "tools/MatchSimulator.h"

namespace {

// EXPECT instead of ASSERT lets one run list each figure that differs. Failures are reported at
// these lines, so a caller that loops should add a SCOPED_TRACE to tell its passes apart.
void ExpectSameFigures(const MatchSimulator::Result& a, const MatchSimulator::Result& b) {
    EXPECT_EQ(a.matches, b.matches);
    EXPECT_EQ(a.wins, b.wins);
    EXPECT_EQ(a.abandoned, b.abandoned);
    EXPECT_EQ(a.rounds, b.rounds);
    EXPECT_EQ(a.minRounds, b.minRounds);
    EXPECT_EQ(a.maxRounds, b.maxRounds);
    EXPECT_EQ(a.closes, b.closes);
    EXPECT_EQ(a.roundsWon, b.roundsWon);
    EXPECT_EQ(a.roundPoints, b.roundPoints);
    EXPECT_EQ(a.humanDealtFirst, b.humanDealtFirst);
    EXPECT_EQ(a.frames, b.frames);
}

// One pairing of levels for the two seats, with manual ordering on or off.
struct Spread {
    int human, cpu;
    bool manual;
};

class MatchSimulatorJobsTest : public ::testing::TestWithParam<Spread> {};

TEST_P(MatchSimulatorJobsTest, OneJobAndManyJobsGiveTheSameFigures) {
    MatchSimulator::Options o;
    o.humanLevel = GetParam().human;
    o.cpuLevel = GetParam().cpu;
    o.manualOrder = GetParam().manual;
    o.matches = 12;
    o.seed = 4242;
    // The single-job run is the reference for the others, so the remaining options must stay the
    // same until the comparisons are done.
    o.jobs = 1;
    const MatchSimulator::Result one = MatchSimulator::Run(o);
    ASSERT_EQ(one.matches, 12);
    // Twelve matches are shared among 4 jobs, then among as many jobs as there are matches.
    for (int jobs : {4, 12}) {
        o.jobs = jobs;
        SCOPED_TRACE(jobs);
        ExpectSameFigures(one, MatchSimulator::Run(o));
    }
    // Back to one job, so that the seed is the only difference from the reference. Without this
    // part, a simulator that ignored its seed would still pass.
    o.jobs = 1;
    o.seed = 4243;
    const MatchSimulator::Result other = MatchSimulator::Run(o);
    EXPECT_NE(other.frames, one.frames) << "another seed plays other matches";
}

INSTANTIATE_TEST_SUITE_P(Levels, MatchSimulatorJobsTest,
                         ::testing::Values(Spread{1, 1, false}, Spread{4, 3, false},
                                           Spread{2, 4, true}));

TEST(MatchSimulatorTest, EachSeatDealsTheFirstRoundOfHalfTheMatches) {
    MatchSimulator::Options o;
    o.humanLevel = 4;
    o.cpuLevel = 4;
    o.seed = 9;
    o.jobs = 3;
    for (int matches : {1, 2, 7, 10}) {
        o.matches = matches;
        const MatchSimulator::Result r = MatchSimulator::Run(o);
        // Integer division gives the human the smaller half of an odd count: 1 match expects 0, 7
        // expect 3 and 10 expect 5.
        EXPECT_EQ(r.humanDealtFirst, matches / 2) << matches << " matches";
    }
}

// Basic against Extreme: the stronger seat, whichever it is, wins more rounds and takes fewer
// points per round.
TEST(MatchSimulatorTest, RoundFiguresBelongToTheirSeat) {
    // The levels are played both ways round, so a figure that favoured one seat regardless of
    // strength would fail in one of the passes.
    for (const auto& [human, cpu] : {std::pair{0, 4}, std::pair{4, 0}}) {
        MatchSimulator::Options o;
        o.humanLevel = human;
        o.cpuLevel = cpu;
        o.matches = 10;
        o.seed = 31;
        o.jobs = 2;
        const MatchSimulator::Result r = MatchSimulator::Run(o);
        const std::size_t strong = human == 4 ? MatchSimulator::Human : MatchSimulator::Cpu;
        // This needs the seat indexes to be 0 and 1, as does the sum of roundsWon below.
        const std::size_t weak = 1 - strong;
        SCOPED_TRACE(human == 4 ? "strong human" : "strong computer");
        EXPECT_LE(r.roundsWon[0] + r.roundsWon[1], r.rounds) << "a tied round is won by neither";
        EXPECT_GT(r.roundsWon[strong], r.roundsWon[weak]);
        EXPECT_LT(r.MeanRoundPoints(static_cast<int>(strong)),
                  r.MeanRoundPoints(static_cast<int>(weak)));
        // Special closes score below zero, so the stronger seat's mean could be lower even if the
        // weaker one's were not positive; this check rules that out.
        EXPECT_GT(r.MeanRoundPoints(static_cast<int>(weak)), 0.0);
    }
}

}  // namespace
