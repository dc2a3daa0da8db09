/*
 * Checks the round summary's texts in Spanish and English. A table of closes drives the headline
 * test, which fills a Facts for each language and compares the whole line. A separate test changes
 * one Facts step by step to cover lay-offs, points and totals.
 */
#include "table/RoundSummary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Kind = TableRules::CloseKind;

struct HeadlineCase {
    bool playerClosed;
    Kind kind;
    int deadwood;
    const char* es;
    const char* en;
};

class RoundSummaryHeadlineTest : public ::testing::TestWithParam<HeadlineCase> {};

// Fills just the fields a headline case sets. The name must come from the same summary that writes
// the text, or the two languages would mix.
RoundSummary::Facts FactsFor(const RoundSummary& s, const HeadlineCase& c) {
    RoundSummary::Facts f;
    f.playerName = s.PlayerName();
    f.rivalName = "CPU";
    f.playerClosed = c.playerClosed;
    f.kind = c.kind;
    f.closerDeadwood = c.deadwood;
    return f;
}

TEST_P(RoundSummaryHeadlineTest, NamesTheCloserAsTheAvatarsDoAndHowHeClosed) {
    const HeadlineCase& c = GetParam();
    const RoundSummary es("es");
    const RoundSummary en("en");
    EXPECT_EQ(es.HeadlineText(FactsFor(es, c)), c.es);
    EXPECT_EQ(en.HeadlineText(FactsFor(en, c)), c.en);
}

// Each close kind appears with both closers because the verb changes with the person: "YOU knock"
// but "CPU knocks". The knocks use 3 and 1 to cover the plural and the singular of "points".
INSTANTIATE_TEST_SUITE_P(
    Closes, RoundSummaryHeadlineTest,
    ::testing::Values(
        HeadlineCase{true, Kind::knock, 3, "TÚ cierras con 3 puntos", "YOU knock with 3 points"},
        HeadlineCase{false, Kind::knock, 1, "CPU cierra con 1 punto", "CPU knocks with 1 point"},
        HeadlineCase{true, Kind::menosdiez, 0, "TÚ cierras con -10", "YOU close with -10"},
        HeadlineCase{false, Kind::menosdiez, 0, "CPU cierra con -10", "CPU closes with -10"},
        HeadlineCase{true, Kind::runcolor, 0, "TÚ cierras con Tolvená", "YOU close with Tolvena"},
        HeadlineCase{false, Kind::runcolor, 0, "CPU cierra con Tolvená",
                     "CPU closes with Tolvena"}));

TEST(RoundSummaryTest, LayOffsPointsAndTotalsInBothLanguages) {
    RoundSummary::Facts f;
    f.rivalName = "CPU";
    f.playerRound = 19;
    f.rivalRound = -10;
    f.playerTotal = 57;
    f.rivalTotal = -4;
    const RoundSummary en("en");
    const RoundSummary es("es");
    f.playerName = en.PlayerName();
    EXPECT_EQ(en.LayOffText(f), "") << "nobody laid off";
    f.rivalLaidOff = 2;
    EXPECT_EQ(en.LayOffText(f), "CPU laid off 2 cards");
    EXPECT_EQ(en.PointsText(f), "YOU : 19       CPU : -10");
    EXPECT_EQ(en.TotalsText(f), "Totals: YOU 57 · CPU -4");
    // Facts holds the name as given, so it must be set again before the Spanish lines or they
    // would still say "YOU".
    f.playerName = es.PlayerName();
    EXPECT_EQ(es.LayOffText(f), "CPU colocó 2 cartas");
    // The rival's count goes back to 0 first, so that the next line has only the player's single
    // card to tell.
    f.rivalLaidOff = 0;
    f.playerLaidOff = 1;
    EXPECT_EQ(es.LayOffText(f), "TÚ colocaste 1 carta");
    EXPECT_EQ(es.PointsText(f), "TÚ : 19       CPU : -10");
    EXPECT_EQ(es.TotalsText(f), "Totales: TÚ 57 · CPU -4");
    // Any language other than "es" is English.
    EXPECT_STREQ(RoundSummary("fr").PlayerName(), "YOU");
}

}  // namespace
