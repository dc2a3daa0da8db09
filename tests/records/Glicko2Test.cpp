// The Glicko-2 update against Glickman's worked example.
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <vector>

#include "records/Glicko2.h"
#include "records/RecordTypes.h"

namespace {

// The player wins against 1400 and loses to 1550 and 1700, so the rating falls from 1500 to
// 1464.06, while three games narrow the deviation from 200 to 151.52.
TEST(Glicko2, PublishedExample) {
    const Glicko2 glicko(0.5);
    const std::vector<Glicko2Game> games = {
        {{1400, 30, 0.06}, 1.0}, {{1550, 100, 0.06}, 0.0}, {{1700, 300, 0.06}, 0.0}};
    const Glicko2Rating after = glicko.Update({1500, 200, 0.06}, games);
    EXPECT_NEAR(after.rating, 1464.06, 0.01);
    EXPECT_NEAR(after.deviation, 151.52, 0.01);
    EXPECT_NEAR(after.volatility, 0.05999, 0.00001);
}

TEST(Glicko2, PeriodWithoutGamesOnlyWidensTheDeviation) {
    const Glicko2 glicko;
    const Glicko2Rating before{1620, 80, 0.06};
    const Glicko2Rating after = glicko.Update(before, {});
    // Compared exactly, not nearly: without games the rating must come back bit for bit, so a
    // lossy round trip through the internal scale would fail here.
    EXPECT_EQ(after.rating, before.rating);
    EXPECT_EQ(after.volatility, before.volatility);
    // sqrt(phi^2 + sigma^2) on the Glicko-2 scale.
    EXPECT_NEAR(after.deviation, 80.6761, 0.001);
    EXPECT_GT(after.deviation, before.deviation);
}

TEST(Glicko2, SurpriseRaisesVolatilityMoreWithLargerTau) {
    // A low-rated, certain player beating a far stronger one.
    const std::vector<Glicko2Game> upset = {{{2200, 40, 0.06}, 1.0}};
    const Glicko2Rating player{1300, 40, 0.06};
    const double calm = Glicko2(0.3).Update(player, upset).volatility;
    const double lively = Glicko2(1.2).Update(player, upset).volatility;
    // Tau bounds how far one period can move the volatility, so the same upset must lift it above
    // 0.06 with 0.3 and further with 1.2.
    EXPECT_GT(calm, 0.06);
    EXPECT_GT(lively, calm);
}

TEST(Glicko2, RejectsAnUnusableTau) {
    // NaN fails every ordered comparison and infinity passes a plain test for above zero, so each
    // needs a check of its own.
    for (double tau : {0.0, -0.5, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(Glicko2{tau}, std::invalid_argument) << tau;
    }
}

TEST(Glicko2, RateMatchUpdatesBothFromTheirRatingsBefore) {
    const Glicko2 glicko;
    const std::array<Glicko2Rating, 2> fresh{};
    const auto won = RateMatch(glicko, fresh, MatchResult::FirstWon);
    // Two new players (1500/350/0.06), one game.
    EXPECT_NEAR(won[0].rating, 1662.31, 0.01);
    EXPECT_NEAR(won[0].deviation, 290.32, 0.01);
    EXPECT_NEAR(won[1].rating, 1337.69, 0.01);
    EXPECT_NEAR(won[1].deviation, 290.32, 0.01);
    const auto lost = RateMatch(glicko, fresh, MatchResult::SecondWon);
    // The exact mirror holds only if both updates read the ratings from before the game; rating
    // the second player against the first one's new rating would break it.
    EXPECT_EQ(lost[0], won[1]);
    EXPECT_EQ(lost[1], won[0]);
    const auto drawn = RateMatch(glicko, fresh, MatchResult::Draw);
    EXPECT_NEAR(drawn[0].rating, 1500.0, 1e-9);
    // A draw between equals moves no rating but is still evidence, so the deviation must shrink.
    EXPECT_LT(drawn[0].deviation, 350.0);
}

}  // namespace
