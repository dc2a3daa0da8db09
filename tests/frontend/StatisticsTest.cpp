/*
 * Tests the match statistics from the stored figures up to the screen that shows them. The first
 * tests use MatchStatistics and ScoreSheet directly on a memory store and check counting, saving
 * and the reading of damaged text. The scene tests fill the fixture's store, open StatisticsScene
 * and compare its texts and cells with those figures. A scene must be opened after the store is
 * filled, because it shows what it finds when it loads.
 */
#include "FrontendSceneFixture.h"
#include "frontend/MatchStatistics.h"
#include "frontend/ScoreSheet.h"
#include "frontend/StatisticsController.h"

#include <string>
#include <vector>

namespace {

using Level = MatchStatistics::Level;

// Reads the saved copy, not the pending one, so a write that was not saved is noticed. The default
// of -999 tells a missing key from a stored 0.
int Saved(const MemoryPreferenceStore& store, std::string_view field, int level) {
    return store.Saved().GetInt(MatchStatistics::Key(field, level), -999);
}

TEST(MatchStatisticsTest, LevelsOutsideTheNamedOnesCountAsExtreme) {
    struct Case {
        int cpuLevel;
        int index;
    };
    // 0 to 5 map to themselves, and anything below or above falls back to 4.
    for (const Case c :
         {Case{0, 0}, Case{3, 3}, Case{4, 4}, Case{5, 5}, Case{6, 4}, Case{-1, 4}, Case{10, 4}}) {
        EXPECT_EQ(MatchStatistics::LevelIndex(c.cpuLevel), c.index) << c.cpuLevel;
    }
    // The key is built from the mapped level, so 7 shares the figures of level 4.
    EXPECT_EQ(MatchStatistics::Key("Played", 7), "statsPlayed4");
}

TEST(MatchStatisticsTest, RoundsKeepBestWorstAndThePlayersClosesOnly) {
    MemoryPreferenceStore store;
    MatchStatistics stats(store);
    // The arguments are level, points, whether the player closed, and how. This knock counts as a
    // round and towards the worst score, but not as one of the player's knocks, so knocks ends at
    // 1 although two rounds were knocked.
    stats.RecordRound(1, 12, false, CloseKind::knock);      // the computer knocked
    stats.RecordRound(1, -10, true, CloseKind::menosdiez);  // the player's -10
    stats.RecordRound(1, 3, true, CloseKind::knock);
    stats.RecordRound(1, 0, true, CloseKind::runcolor);
    const Level s = stats.Read(1);
    EXPECT_EQ(s.rounds, 4);
    EXPECT_EQ(s.knocks, 1);
    EXPECT_EQ(s.menosDiez, 1);
    // A runcolor close is what the tolvena figure counts.
    EXPECT_EQ(s.tolvena, 1);
    // Fewer points are better: of 12, -10, 3 and 0 the best is -10 and the worst 12.
    EXPECT_EQ(s.bestRound, -10);
    EXPECT_EQ(s.worstRound, 12);
    EXPECT_EQ(stats.Read(2).rounds, 0) << "another level is apart";
    // RecordRound saves by itself; the test never calls Save().
    EXPECT_EQ(store.UnsavedWriteCount(), 0);
    EXPECT_EQ(Saved(store, "Rounds", 1), 4);

    // A first round that is positive is both the best and the worst so far.
    stats.RecordRound(3, 25, false, CloseKind::knock);
    // A best that started from 0 would never give way to 25, so the first round has to be taken as
    // it is.
    EXPECT_EQ(stats.Read(3).bestRound, 25);
    EXPECT_EQ(stats.Read(3).worstRound, 25);
}

TEST(MatchStatisticsTest, StreaksFollowWinsAndLosses) {
    MemoryPreferenceStore store;
    MatchStatistics stats(store);
    struct Step {
        bool won;
        int streak;
        int best;
    };
    // The sign of a streak tells wins from losses. A change of result starts again at 1 or -1
    // instead of counting back: after two wins a loss gives -1, not 1. The best streak counts wins
    // only and moves to 3 once the last run passes the earlier 2.
    const std::vector<Step> steps = {{true, 1, 1}, {true, 2, 2}, {false, -1, 2}, {false, -2, 2},
                                     {true, 1, 2}, {true, 2, 2}, {true, 3, 3}};
    int played = 0;
    int won = 0;
    for (const Step& step : steps) {
        stats.RecordMatch(2, step.won);
        ++played;
        won += step.won ? 1 : 0;
        const Level s = stats.Read(2);
        EXPECT_EQ(s.streak, step.streak) << played;
        EXPECT_EQ(s.bestStreak, step.best) << played;
        EXPECT_EQ(s.played, played);
        EXPECT_EQ(s.won, won);
    }
}

TEST(ScoreSheetTest, RowsSurviveTheStore) {
    MemoryPreferenceStore store;
    // One row for each kind of close, with a negative score and both closers, so that each has to
    // survive being written as text and read back.
    const std::vector<ScoreSheet::Row> rows = {{10, 3, false, CloseKind::knock},
                                               {-10, 19, true, CloseKind::menosdiez},
                                               {0, 101, true, CloseKind::runcolor}};
    for (const auto& r : rows) {
        ScoreSheet::Append(store, r);
    }
    // Append saves each row itself.
    EXPECT_EQ(store.UnsavedWriteCount(), 0);
    EXPECT_EQ(ScoreSheet::Load(store), rows);
    ScoreSheet::Clear(store);
    EXPECT_TRUE(ScoreSheet::Load(store).empty());
}

TEST(ScoreSheetTest, DamagedTextGivesTheRowsThatCanBeRead) {
    // A valid row, placed among broken ones below to show that it is still read.
    const std::string good = R"({"player":4,"cpu":-10,"closer":"cpu","close":"menosdiez"})";
    struct Case {
        const char* name;
        std::string text;
        std::size_t rows;
    };
    // Damage to the whole text, or text that is not an array, gives no rows. Inside a valid array
    // a bad entry is dropped alone and its neighbours stay. Points must be numbers that fit an
    // int: "4" in quotes and 99999999999 are both refused.
    const std::vector<Case> cases = {
        {"not json", "[{", 0},
        {"an object", good, 0},
        {"a number", "42", 0},
        {"empty", "", 0},
        {"good", "[" + good + "]", 1},
        {"missing field", R"([{"player":4,"closer":"cpu","close":"knock"},)" + good + "]", 1},
        {"unknown close", R"([{"player":4,"cpu":1,"closer":"cpu","close":"gin"},)" + good + "]", 1},
        {"unknown closer", R"([{"player":4,"cpu":1,"closer":"x","close":"knock"},)" + good + "]",
         1},
        {"text points", R"([{"player":"4","cpu":1,"closer":"cpu","close":"knock"}])", 0},
        {"huge points", R"([{"player":99999999999,"cpu":1,"closer":"cpu","close":"knock"}])", 0},
        {"not an object", "[1, \"a\", null, " + good + "]", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScoreSheet::Parse(c.text).size(), c.rows) << c.name;
    }
    EXPECT_EQ(ScoreSheet::Parse("[" + good + "]").front(),
              (ScoreSheet::Row{4, -10, false, CloseKind::menosdiez}));
}

TEST(ScoreSheetTest, KeepsOnlyTheLatestRows) {
    MemoryPreferenceStore store;
    // Appends five rows more than are kept, numbered from 0. Rows 0 to 4 fall out at the front, so
    // the first left is 5 and the last is kMaxRows + 4.
    for (int i = 0; i < static_cast<int>(ScoreSheet::kMaxRows) + 5; ++i) {
        ScoreSheet::Append(store, {i, 0, false, CloseKind::knock});
    }
    const auto rows = ScoreSheet::Load(store);
    ASSERT_EQ(rows.size(), ScoreSheet::kMaxRows);
    EXPECT_EQ(rows.front().playerPoints, 5);
    EXPECT_EQ(rows.back().playerPoints, static_cast<int>(ScoreSheet::kMaxRows) + 4);
}

class StatisticsSceneTest : public FrontendSceneFixture {
  protected:
    StatisticsController& Screen() {
        return Controller<StatisticsController>("StatisticsController");
    }
};

TEST_F(StatisticsSceneTest, TheMainMenuOpensIt) {
    store.SetString(SettingsKeys::Lang, "es");
    Open("MainScene");
    EXPECT_EQ(driver.TextOf("statisticsButton"), "Estadísticas");
    ASSERT_TRUE(driver.Click("statisticsButton"));
    driver.Step();
    EXPECT_EQ(driver.CurrentSceneName(), "StatisticsScene");
}

TEST_F(StatisticsSceneTest, ShowsTheStoredFiguresInBothLanguages) {
    struct Case {
        const char* lang;
        const char* title;
        const char* firstRow;
        const char* hardName;
        const char* hints;
        const char* online;
        const char* reset;
    };
    for (const Case c : {Case{"es", "Estadísticas", "Partidas jugadas", "Difícil",
                              "Pistas usadas: 7", "En línea: ganadas 3 · perdidas 2", "Borrar"},
                         Case{"en", "Statistics", "Matches played", "Hard", "Hints used: 7",
                              "Online: won 3 · lost 2", "Reset"}}) {
        store.SetString(SettingsKeys::Lang, c.lang);
        store.SetInt("hintsUsed", 7);
        store.SetInt(SettingsKeys::PlayerWinsOnline, 3);
        store.SetInt(SettingsKeys::PlayerLosesOnline, 2);
        MatchStatistics stats(store);
        // The store lives through both passes of the loop. Without the reset the second language
        // would find two matches played instead of one.
        stats.Reset();
        stats.RecordRound(2, -10, true, CloseKind::menosdiez);
        stats.RecordMatch(2, false);
        Open("StatisticsScene");
        EXPECT_EQ(driver.TextOf("statisticsTitle"), c.title);
        EXPECT_EQ(driver.TextOf("statRow0"), c.firstRow);
        EXPECT_EQ(driver.TextOf("levelName2"), c.hardName);
        EXPECT_EQ(driver.TextOf("hintsUsedText"), c.hints);
        EXPECT_EQ(driver.TextOf("onlineRecordText"), c.online);
        EXPECT_EQ(driver.TextOf("resetButton"), c.reset);
        StatisticsController& s = Screen();
        // Cell takes the row first and the level second; column 2 is the level recorded above.
        EXPECT_EQ(s.Cell(0, 2), "1");    // played
        EXPECT_EQ(s.Cell(1, 2), "0");    // won
        EXPECT_EQ(s.Cell(4, 2), "1");    // -10 closes
        EXPECT_EQ(s.Cell(6, 2), "-10");  // best round
        // The one match was lost, so the streak is negative.
        EXPECT_EQ(s.Cell(8, 2), "-1");   // streak
        // A level without rounds shows a placeholder, since a 0 there would read as a real best
        // round.
        EXPECT_EQ(s.Cell(6, 0), std::string(StatisticsTexts::kNone)) << "no round at Basic";
        EXPECT_FALSE(s.ConfirmationShown());
    }
}

TEST_F(StatisticsSceneTest, TheOnlineRecordShowsTheLastRatingWhenOneIsKnown) {
    for (const auto& [lang, text] :
         {std::pair{"es", "En línea: ganadas 3 · perdidas 2 · puntuación 1523"},
          std::pair{"en", "Online: won 3 · lost 2 · rating 1523"}}) {
        store.SetString(SettingsKeys::Lang, lang);
        store.SetInt(SettingsKeys::PlayerWinsOnline, 3);
        store.SetInt(SettingsKeys::PlayerLosesOnline, 2);
        // The rating part of the text depends on this key; the test above leaves it unset and
        // expects the line to end after the losses.
        store.SetInt(SettingsKeys::OnlineRating, 1523);
        Open("StatisticsScene");
        EXPECT_EQ(driver.TextOf("onlineRecordText"), text);
    }
}

TEST_F(StatisticsSceneTest, HintsShowZeroWithoutTheirKey) {
    Open("StatisticsScene");
    // This test stores no count, and the screen has to show 0 for it.
    EXPECT_EQ(driver.TextOf("hintsUsedText"), "Hints used: 0");
}

TEST_F(StatisticsSceneTest, ResetAsksFirstAndClearsOnlyTheStatistics) {
    MatchStatistics stats(store);
    stats.RecordRound(1, 5, true, CloseKind::knock);
    stats.RecordMatch(1, true);
    stats.RecordMatch(5, false);
    store.SetInt(SettingsKeys::TotalPointsPlayer, 40);
    store.SetInt(SettingsKeys::TotalWinMatchesPlayer, 9);
    store.SetInt(SettingsKeys::PlayerWinsOnline, 3);
    // The totals are compared in the saved copy at the end, so they have to be saved before the
    // screen is used.
    store.Save();
    Open("StatisticsScene");
    StatisticsController& s = Screen();

    // No keeps everything.
    ASSERT_TRUE(driver.Click("resetButton"));
    driver.Step();
    EXPECT_TRUE(s.ConfirmationShown());
    EXPECT_TRUE(driver.IsVisible("resetQuestion"));
    // Opening the question must not touch the figures; the reset waits for the yes button.
    EXPECT_EQ(Saved(store, "Played", 1), 1) << "nothing cleared before the answer";
    ASSERT_TRUE(driver.Click("resetNoButton"));
    driver.Step();
    EXPECT_FALSE(s.ConfirmationShown());
    EXPECT_EQ(Saved(store, "Played", 1), 1);
    EXPECT_EQ(s.Cell(0, 1), "1");

    // Yes clears every level, saved, and the screen shows it at once.
    ASSERT_TRUE(driver.Click("resetButton"));
    driver.Step();
    ASSERT_TRUE(driver.Click("resetYesButton"));
    driver.Step();
    EXPECT_FALSE(s.ConfirmationShown());
    // A reset writes zeros instead of removing the keys: for a missing key Saved would return -999
    // and fail here.
    for (int level = 0; level < MatchStatistics::kLevels; ++level) {
        for (std::string_view field : MatchStatistics::Fields()) {
            EXPECT_EQ(Saved(store, field, level), 0) << field << level;
        }
    }
    EXPECT_EQ(s.Cell(0, 1), "0");
    // Level 5 had a match too, so this shows that the reset goes beyond the level checked above.
    EXPECT_EQ(s.Cell(0, 5), "0");
    // These keys lie outside MatchStatistics, and a reset has to leave them as they were.
    EXPECT_EQ(store.Saved().GetInt(SettingsKeys::TotalPointsPlayer, 0), 40);
    EXPECT_EQ(store.Saved().GetInt(SettingsKeys::TotalWinMatchesPlayer, 0), 9);
    EXPECT_EQ(store.Saved().GetInt(SettingsKeys::PlayerWinsOnline, 0), 3);
    ExpectSaved();
}

}  // namespace
