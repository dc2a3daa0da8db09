/*
 * Evaluates two fixed hands, passes them to RoundFacts::Gather with the details of a close, and
 * checks the facts that come back. The fixture is built anew for each test, so changes to its
 * players do not carry over.
 */
#include "table/RoundFacts.h"

#include <gtest/gtest.h>

#include "hand/HandTestSupport.h"

namespace {

using Kind = TableRules::CloseKind;

// Two evaluated hands with their round's points and totals: the player's deadwood is 3 (the
// 3B), the other's 21 (5B 7C 9E).
struct RoundFactsTest : ::testing::Test {
    TestDeck deck{48, 2};
    Player player;
    Player rival;

    RoundFactsTest() {
        player.handPlayer = deck.Hand("1O 2O 3O 5C 5E 5O 3B");
        rival.handPlayer = deck.Hand("1C 2C 3C 4C 5B 7C 9E");
        // The hands must be filled before they are evaluated; the deadwood values the tests expect
        // come from this evaluation.
        player.FindBestPlay();
        rival.FindBestPlay();
        // The four numbers all differ, so a swap of the sides, or of round and total, would show.
        player.roundPoints = 0;
        rival.roundPoints = 21;
        player.totalPoints = 12;
        rival.totalPoints = 58;
    }
};

}  // namespace

TEST_F(RoundFactsTest, TheKnocksPointsAreTheClosersDeadwood) {
    ASSERT_EQ(player.GetDeadwood(), 3);
    ASSERT_EQ(rival.GetDeadwood(), 21);
    const RoundSummary summary("en");
    struct Case {
        bool playerClosed;
        int closerDeadwood;
    };
    // The hands stay the same and only the closer changes: 3 when the player closes, 21 when the
    // rival does.
    for (const Case& c : {Case{true, 3}, Case{false, 21}}) {
        SCOPED_TRACE(c.playerClosed);
        const RoundSummary::Facts f =
            RoundFacts::Gather(summary, "Ana", player, rival, {c.playerClosed, Kind::knock, 0, 2});
        EXPECT_EQ(f.playerClosed, c.playerClosed);
        EXPECT_EQ(f.closerDeadwood, c.closerDeadwood);
    }
}

TEST_F(RoundFactsTest, NamesLayOffsPointsAndTotalsComeOutAsGiven) {
    for (const char* lang : {"es", "en"}) {
        SCOPED_TRACE(lang);
        const RoundSummary summary(lang);
        const RoundSummary::Facts f =
            RoundFacts::Gather(summary, "CPU", player, rival, {false, Kind::menosdiez, 2, 0});
        // The player's name follows the summary's language, while the rival's is the text passed
        // in.
        EXPECT_EQ(f.playerName, summary.PlayerName());
        EXPECT_EQ(f.rivalName, "CPU");
        EXPECT_EQ(f.kind, Kind::menosdiez);
        EXPECT_EQ(f.playerLaidOff, 2);
        EXPECT_EQ(f.rivalLaidOff, 0);
        EXPECT_EQ(f.playerRound, 0);
        EXPECT_EQ(f.rivalRound, 21);
        EXPECT_EQ(f.playerTotal, 12);
        EXPECT_EQ(f.rivalTotal, 58);
    }
}
