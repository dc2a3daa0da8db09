/*
 * Plays rounds with prepared hands through the headless scene and checks how their points decide a
 * match and what of it is stored: totals, matches won, statistics and score sheet. PlayRound does
 * the common work: it lays out both hands, lets one side close and steps to the round's points,
 * with Continue showing but not yet pressed. The tests write earlier totals into the fixture's
 * store before Open, then press Continue or call Open again over the same store. Open builds a new
 * scene, so pointers and references into the table must be taken after the latest call.
 */
#include <gtest/gtest.h>

#include <array>

#include "frontend/MatchStatistics.h"
#include "frontend/ScoreSheet.h"
#include "match/MatchFixture.h"
#include "match/ScoreSheetPanel.h"

namespace {

using GameState = SceneController::GameState;
using TurnGame = SceneController::TurnGame;

// Rounds whose points are known, played through the table.
enum class Round {
    // The 12B fits neither of the human's melds and counts 10. The computer's 3C is left beside 5B
    // 6B 7B and the three twos and counts 3.
    CpuKnocksHumanTen,    // computer +3, human +10
    // All seven computer cards meld, as 5B to 8B and three nines, and that scores -10 rather than
    // 0.
    CpuMinusTenHumanTen,  // computer -10, human +10
    // The 12 is the computer's deadwood beside 7C 8C 9C: 2E, 5B, 3C and 2B give 2 + 5 + 3 + 2.
    HumanMinusTen,        // human -10, computer +12
    // The 101 takes a total of 0 over the limit of 100 in one round, but not a total below 0.
    HumanTolvena,         // human 0, computer +101
};

const std::vector<std::string> kHumanTen = {"1O", "2O", "3O", "4C", "4E", "4B", "12B"};
const std::vector<std::string> kCpuTwelve = {"7C", "8C", "9C", "2E", "5B", "3C", "2B"};

// Ends in RoundEnd with the round's points already in the totals; the caller chooses whether to
// press Continue. The ASSERT macros need a void function, and a failed one leaves this helper
// while the calling test goes on.
void PlayRound(MatchFixture& f, Round round) {
    SceneController& m = *f.match;
    ASSERT_TRUE(f.UntilPlaying());
    switch (round) {
        case Round::CpuKnocksHumanTen:
        case Round::CpuMinusTenHumanTen:
            // The human's hand is the same in both rounds, so the computer's seven cards alone
            // decide whether it closes with 3 points or with -10.
            f.Arrange(kHumanTen,
                      round == Round::CpuKnocksHumanTen
                          ? std::vector<std::string>{"5B", "6B", "7B", "2C", "2E", "2B", "3C"}
                          : std::vector<std::string>{"5B", "6B", "7B", "8B", "9C", "9E", "9O"},
                      {"10E"});
            // Nothing is clicked for the computer: once it has the turn, the frames stepped below
            // let it draw, throw and close by itself.
            TableScript::SetTurn(m, TurnGame::MachinePlayer);
            break;
        case Round::HumanMinusTen:
            // Eight cards, as after a draw: 1O 2O 3O and the four fours use seven, and the 9B is
            // the one left over to throw.
            f.Arrange({"1O", "2O", "3O", "4C", "4E", "4B", "4O", "9B"}, kCpuTwelve, {"10E"});
            TableScript::SetTurn(m, TurnGame::SinglePlayer);
            break;
        case Round::HumanTolvena:
            // Eight cards of one suit in sequence, 5O to 12O, so that the button for this close is
            // offered.
            f.Arrange({"5O", "6O", "7O", "8O", "9O", "10O", "11O", "12O"}, kCpuTwelve, {"10E"});
            TableScript::SetTurn(m, TurnGame::SinglePlayer);
            break;
    }
    // Neither side may close before both have discarded, so one discard each is set as if a first
    // turn had passed.
    TableScript::SetDiscards(m, 1, 1);
    // The buttons follow the table on the next frame; without this step the clicks below could
    // come before the closing button shows.
    f.Frames(1);
    if (round == Round::HumanMinusTen) {
        ASSERT_TRUE(f.driver.Click("menosDiezButton"));
    } else if (round == Round::HumanTolvena) {
        ASSERT_TRUE(f.driver.Click("runColorButton"));
    }
    // A close can stop at LayOff before it reaches RoundEnd, so either state ends the wait.
    // Continue must show and nothing may move, or the next click would come too early.
    ASSERT_TRUE(f.Until([&] {
        return (m.State() == GameState::LayOff || m.State() == GameState::RoundEnd) &&
               m.Shows(CardTable::TableButton::Continue) && !m.CheckAnimations();
    }));
    // The first Continue leads from LayOff to the points. A second wait is needed because the
    // button has to show again in RoundEnd.
    if (m.State() == GameState::LayOff) {
        ASSERT_TRUE(f.driver.Click("continueButton"));
        ASSERT_TRUE(f.Until(
            [&] { return m.Shows(CardTable::TableButton::Continue) && !m.CheckAnimations(); }));
    }
    ASSERT_EQ(m.State(), GameState::RoundEnd);
}

// One row of the threshold table. player and cpu are the totals before the round, and the round's
// points are added to them: 95 with CpuKnocksHumanTen gives 105.
struct EndCase {
    const char* name;
    int player;
    int cpu;
    Round round;
    GameState after;
    // Not looked at when after is Shuffling, since the test returns before it reads the winner.
    TurnGame winner;
};

class MatchEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(MatchEndTest, ThresholdsAndPrecedence) {
    const EndCase& c = GetParam();
    MatchFixture f;
    f.store.SetInt(SettingsKeys::TypeJoker, 0);
    f.store.SetFloat(SettingsKeys::Difficulty, 0.1f);
    // The totals have to be in the store before Open, because the scene takes them over when it is
    // built.
    f.store.SetInt(SettingsKeys::TotalPointsPlayer, c.player);
    f.store.SetInt(SettingsKeys::TotalPointsCpu, c.cpu);
    // Two different counts above 0 show that one side's count grows by one and the other's stays:
    // 4 and 6 become 5 and 6, or 4 and 7.
    f.store.SetInt(SettingsKeys::TotalWinMatchesPlayer, 4);
    f.store.SetInt(SettingsKeys::TotalWinMatchesCpu, 6);
    f.ads.SetStartAnswer(ScriptedAdService::StartAnswer::Succeed);
    f.Open();
    PlayRound(f, c.round);
    SceneController& m = *f.match;
    // PlayRound stops on the round's points; this click is what compares the totals with the
    // limits and picks the next state.
    ASSERT_TRUE(f.driver.Click("continueButton"));
    EXPECT_EQ(m.State(), c.after);
    EXPECT_FALSE(m.ObjectOf(CardTable::TableObject::ScorePanel)->visible);
    EXPECT_FALSE(m.ObjectOf(CardTable::TableObject::RoundPoints)->visible);
    // An undecided match goes straight to the next shuffle, with no ad, no trophy and no count to
    // check.
    if (c.after == GameState::Shuffling) {
        EXPECT_EQ(f.ads.CountCalls("Show"), 0);
        EXPECT_TRUE(m.PlayerHand().handPlayer.empty()) << "the round was reset";
        return;
    }
    const bool humanWon = c.winner == TurnGame::SinglePlayer;
    EXPECT_EQ(m.Winner(), c.winner);
    EXPECT_TRUE(m.ObjectOf(CardTable::TableObject::Trophy)->visible);
    EXPECT_EQ(m.ObjectOf(CardTable::TableObject::WinText)->label->text,
              humanWon ? "YOU WIN" : "YOU LOST");
    EXPECT_EQ(m.PlayerMatchesWon(), humanWon ? 5 : 4);
    EXPECT_EQ(m.RivalMatchesWon(), humanWon ? 6 : 7);
    // Saved() is read as well as the scene, so a count that changed on the table without being
    // saved fails here.
    EXPECT_EQ(f.store.Saved().GetInt(SettingsKeys::TotalWinMatchesPlayer, 0), humanWon ? 5 : 4);
    EXPECT_EQ(f.store.Saved().GetInt(SettingsKeys::TotalWinMatchesCpu, 0), humanWon ? 6 : 7);
    EXPECT_EQ(f.ads.CountCalls("Show"), 1) << "one ad at the match's end";

    // Continue: the matches-won panel with the new counts; the totals start again at 0.
    ASSERT_TRUE(f.Until([&] { return m.Shows(CardTable::TableButton::Continue); }));
    ASSERT_TRUE(f.driver.Click("continueButton"));
    EXPECT_EQ(m.State(), GameState::TotalMatches);
    EXPECT_FALSE(m.ObjectOf(CardTable::TableObject::Trophy)->visible);
    EXPECT_EQ(m.PlayerHand().totalPoints, 0);
    EXPECT_EQ(m.RivalHand().totalPoints, 0);
    EXPECT_EQ(m.ObjectOf(CardTable::TableObject::PlayerPoints)->label->text, "0");
    // The fallback of -1 tells a missing key from a stored 0.
    EXPECT_EQ(f.store.Saved().GetInt(SettingsKeys::TotalPointsPlayer, -1), 0);
    ASSERT_TRUE(f.Until([&] { return m.Shows(CardTable::TableButton::Continue); }));
    EXPECT_TRUE(m.ObjectOf(CardTable::TableObject::TotalWinsPanel)->visible);
    EXPECT_EQ(m.ObjectOf(CardTable::TableObject::TotalWinsPlayer)->label->text,
              humanWon ? "5" : "4");
    EXPECT_EQ(m.ObjectOf(CardTable::TableObject::TotalWinsRival)->label->text,
              humanWon ? "6" : "7");
    ASSERT_TRUE(f.driver.Click("continueButton"));
    EXPECT_EQ(m.State(), GameState::Shuffling);
    EXPECT_FALSE(m.ObjectOf(CardTable::TableObject::TotalWinsPanel)->visible);
    // The next match asks for a new ad before its first deal.
    const int loads = f.ads.CountCalls("Load");
    // The load count was taken just before this wait, so the comparison below sees only the calls
    // made during the shuffle.
    ASSERT_TRUE(f.Until([&] { return m.State() == GameState::DealCards; }));
    EXPECT_EQ(f.ads.CountCalls("Load"), loads + 1);
}

// The limits are strict: 95 + 10 = 105 loses and -95 - 10 = -105 wins, while 90 + 10 = 100 and -90
// - 10 = -100 play on. The Tolvena gives the computer 0 + 101 = 101, but -5 + 101 = 96 is not
// enough. In human_over_100_decides_first both limits are passed in one round, 105 against -105,
// and the computer wins. The last argument turns the name field into the test's name, so names
// must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchEndTest,
    ::testing::Values(EndCase{"over_100_loses", 95, 0, Round::CpuKnocksHumanTen,
                              GameState::GameOver, TurnGame::MachinePlayer},
                      EndCase{"exactly_100_goes_on", 90, 0, Round::CpuKnocksHumanTen,
                              GameState::Shuffling, TurnGame::MachinePlayer},
                      EndCase{"under_minus_100_wins", -95, 0, Round::HumanMinusTen,
                              GameState::GameOver, TurnGame::SinglePlayer},
                      EndCase{"exactly_minus_100_goes_on", -90, 0, Round::HumanMinusTen,
                              GameState::Shuffling, TurnGame::SinglePlayer},
                      EndCase{"tolvena_gives_101", 0, 0, Round::HumanTolvena, GameState::GameOver,
                              TurnGame::SinglePlayer},
                      EndCase{"tolvena_against_a_total_below_0", 0, -5, Round::HumanTolvena,
                              GameState::Shuffling, TurnGame::SinglePlayer},
                      EndCase{"human_over_100_decides_first", 95, -95, Round::CpuMinusTenHumanTen,
                              GameState::GameOver, TurnGame::MachinePlayer},
                      EndCase{"computer_under_minus_100_wins", 0, -95, Round::CpuMinusTenHumanTen,
                              GameState::GameOver, TurnGame::MachinePlayer}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MatchPersistenceTest, TotalsCarryOverToANewScene) {
    MatchFixture f;
    f.store.SetInt(SettingsKeys::TypeJoker, 0);
    f.store.SetFloat(SettingsKeys::Difficulty, 0.1f);
    // HumanMinusTen turns 30 : 40 into 20 : 52, far from both limits, so that opening the game
    // again must go on with the match and not start a new one.
    f.store.SetInt(SettingsKeys::TotalPointsPlayer, 30);
    f.store.SetInt(SettingsKeys::TotalPointsCpu, 40);
    f.store.SetInt(SettingsKeys::TotalWinMatchesCpu, 2);
    f.Open();
    EXPECT_EQ(f.match->ObjectOf(CardTable::TableObject::PlayerPoints)->label->text, "30");
    EXPECT_EQ(f.match->ObjectOf(CardTable::TableObject::RivalPoints)->label->text, "40");
    // Continue is not pressed after the points, so the totals must already be saved when the round
    // ends.
    PlayRound(f, Round::HumanMinusTen);
    EXPECT_EQ(f.match->PlayerHand().totalPoints, 20);
    EXPECT_EQ(f.match->RivalHand().totalPoints, 52);
    // The game is left in the middle of the match and opened again.
    f.Open();
    ASSERT_NE(f.match, nullptr);
    // The new scene begins with a shuffle: the round's cards are not restored, but the totals and
    // the matches won are.
    EXPECT_EQ(f.match->State(), GameState::Shuffling);
    EXPECT_EQ(f.match->PlayerHand().totalPoints, 20);
    EXPECT_EQ(f.match->RivalHand().totalPoints, 52);
    EXPECT_EQ(f.match->RivalMatchesWon(), 2);
    EXPECT_EQ(f.match->ObjectOf(CardTable::TableObject::PlayerPoints)->label->text, "20");
    EXPECT_EQ(f.store.UnsavedWriteCount(), 0) << "every write was saved";
}

// A match decided in the last round counts once however the game is left and opened again.
TEST(MatchPersistenceTest, ADecidedMatchCountsOnceWhenTheGameIsLeftAndOpenedAgain) {
    // The match can be counted at two moments: by Continue, which leads to GameOver, or by the
    // next Open, which finds 105 in the saved totals. Either way the computer's 4 wins must become
    // 5, not 4 or 6.
    for (bool leaveOnMatchOver : {true, false}) {
        MatchFixture f;
        f.store.SetInt(SettingsKeys::TypeJoker, 0);
        f.store.SetInt(SettingsKeys::TotalPointsPlayer, 95);
        f.store.SetInt(SettingsKeys::TotalPointsCpu, 10);
        f.store.SetInt(SettingsKeys::TotalWinMatchesCpu, 4);
        f.Open();
        PlayRound(f, Round::CpuKnocksHumanTen);  // 105 : 13, the computer wins
        if (leaveOnMatchOver) {
            ASSERT_TRUE(f.driver.Click("continueButton"));
            ASSERT_EQ(f.match->State(), GameState::GameOver);
            // The panel still shows the final totals.
            EXPECT_EQ(f.match->ObjectOf(CardTable::TableObject::PlayerPoints)->label->text, "105");
        }
        f.Open();
        // Taken after the second Open, as the scene from before it is gone.
        SceneController& m = *f.match;
        EXPECT_EQ(m.RivalMatchesWon(), 5) << leaveOnMatchOver;
        EXPECT_EQ(m.PlayerHand().totalPoints, 0) << leaveOnMatchOver;
        EXPECT_EQ(m.RivalHand().totalPoints, 0);
        EXPECT_EQ(m.ObjectOf(CardTable::TableObject::PlayerPoints)->label->text, "0");
        EXPECT_EQ(f.store.Saved().GetInt(SettingsKeys::TotalWinMatchesCpu, 0), 5);
        EXPECT_EQ(f.store.Saved().GetInt(SettingsKeys::TotalPointsPlayer, -1), 0);
        // The new match's first round decides nothing.
        PlayRound(f, Round::CpuKnocksHumanTen);
        // The totals are now 10 : 3. Had the old 95 or 105 survived, this click would end a second
        // match.
        ASSERT_TRUE(f.driver.Click("continueButton"));
        EXPECT_EQ(m.State(), GameState::Shuffling);
        EXPECT_EQ(m.RivalMatchesWon(), 5);
        EXPECT_EQ(m.PlayerHand().totalPoints, 10);
    }
}

}  // namespace

namespace {

// Reads the saved value, not the pending one. The fallback of -999 matches no expected number, so
// a check for 0 also proves that the key was written.
int Stat(const MatchFixture& f, std::string_view field) {
    return f.store.Saved().GetInt(MatchStatistics::Key(field, 1), -999);
}

// The statistics count a decided match once, whether it is decided through Continue or when
// the game is opened again on the round's points.
TEST(MatchStatisticsKeysTest, ADecidedMatchIsCountedOnceAcrossReopening) {
    for (bool leaveOnMatchOver : {true, false}) {
        MatchFixture f;
        f.store.SetInt(SettingsKeys::TypeJoker, 0);
        f.store.SetFloat(SettingsKeys::Difficulty, 0.1f);
        f.store.SetInt(SettingsKeys::TotalPointsPlayer, 95);
        f.store.SetInt(SettingsKeys::TotalPointsCpu, 10);
        f.Open();
        PlayRound(f, Round::CpuKnocksHumanTen);  // 105 : 13, the computer wins
        // The round's numbers are stored as soon as its points show, while Played waits until the
        // match is decided.
        EXPECT_EQ(Stat(f, "Rounds"), 1);
        EXPECT_EQ(Stat(f, "WorstRound"), 10);
        EXPECT_EQ(Stat(f, "Knocks"), 0) << "the computer knocked";
        EXPECT_EQ(ScoreSheet::Load(f.store).size(), 1u);
        if (leaveOnMatchOver) {
            ASSERT_TRUE(f.driver.Click("continueButton"));
            ASSERT_EQ(f.match->State(), GameState::GameOver);
            EXPECT_EQ(Stat(f, "Played"), 1);
        } else {
            EXPECT_EQ(Stat(f, "Played"), 0) << "not decided before Continue";
        }
        f.Open();
        // When the game was left on the round's points, the first Open counts the match. The
        // second one must find nothing left to count.
        f.Open();
        EXPECT_EQ(Stat(f, "Played"), 1) << leaveOnMatchOver;
        EXPECT_EQ(Stat(f, "Won"), 0);
        EXPECT_EQ(Stat(f, "Streak"), -1);
        EXPECT_EQ(Stat(f, "Rounds"), 1) << "reopening scores no round";
        EXPECT_TRUE(ScoreSheet::Load(f.store).empty()) << "a new match starts a new sheet";
        // The new match's first round decides nothing.
        PlayRound(f, Round::HumanMinusTen);
        ASSERT_TRUE(f.driver.Click("continueButton"));
        EXPECT_EQ(Stat(f, "Played"), 1);
        EXPECT_EQ(Stat(f, "Rounds"), 2);
        EXPECT_EQ(Stat(f, "MenosDiez"), 1);
        // The lower score is the better one, so -10 replaces the 10 of the first round.
        EXPECT_EQ(Stat(f, "BestRound"), -10);
        EXPECT_EQ(f.store.UnsavedWriteCount(), 0);
    }
}

TEST(ScoreSheetRowsTest, RoundsAreListedAndKeptWhenTheGameIsOpenedAgain) {
    MatchFixture f;
    f.store.SetInt(SettingsKeys::TypeJoker, 0);
    f.store.SetString(SettingsKeys::Lang, "es");
    f.Open();
    PlayRound(f, Round::HumanMinusTen);
    ASSERT_TRUE(f.driver.Click("continueButton"));
    PlayRound(f, Round::CpuKnocksHumanTen);
    // A row holds the human's points, the computer's points, whether the human closed, and how.
    // The order of the rows is the order of play.
    const std::vector<ScoreSheet::Row> rows = {{-10, 12, true, CloseKind::menosdiez},
                                               {10, 3, false, CloseKind::knock}};
    EXPECT_EQ(ScoreSheet::Load(f.store), rows);

    // Left on the second round's points and opened again: the sheet shows both rounds.
    f.Open();
    // Looked up after the second Open, because the panel belongs to the scene that call built.
    auto* sheet = f.driver.Find("ScoreSheetPanel")->GetBehaviour<ScoreSheetPanel>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->IsShown());
    f.driver.PressKey(Key::P);
    f.Frames(2);
    ASSERT_TRUE(sheet->IsShown());
    EXPECT_EQ(sheet->RowTexts(0), (std::array<std::string, 4>{"1", "-10", "12", "Tú · -10"}));
    EXPECT_EQ(sheet->RowTexts(1), (std::array<std::string, 4>{"2", "10", "3", "CPU · cierre"}));
    // A row with no round behind it gives four empty texts.
    EXPECT_EQ(sheet->RowTexts(2), (std::array<std::string, 4>{}));
    // The totals are sums of the rows above: -10 + 10 = 0 and 12 + 3 = 15.
    EXPECT_EQ(sheet->TotalsText(), "Total   Tú 0   CPU 15");
    // The table takes no clicks while the sheet covers it; the button hides it again.
    ASSERT_TRUE(f.UntilPlaying());
    // With the human to move and seven cards in hand, a tap on the stock would normally draw. That
    // makes the unchanged stock below a sign that the sheet held the tap back.
    TableScript::SetTurn(*f.match, TurnGame::SinglePlayer);
    const std::size_t stock = f.match->Stock().size();
    f.TapAt(f.match->Stock().front()->Object()->position.xy());
    f.Frames(2);
    EXPECT_EQ(f.match->Stock().size(), stock);
    ASSERT_TRUE(f.driver.Click("scoreSheetButton"));
    f.Frames(1);
    EXPECT_FALSE(sheet->IsShown());
}

// The panel is opened before the first round and stays open, so its rows have to follow the score
// sheet without being shown anew.
TEST(ScoreSheetRowsTest, TheSheetShowsARoundScoredWhileItIsOpen) {
    MatchFixture f;
    f.store.SetInt(SettingsKeys::TypeJoker, 0);
    f.Open();
    auto* sheet = f.driver.Find("ScoreSheetPanel")->GetBehaviour<ScoreSheetPanel>();
    ASSERT_TRUE(f.driver.Click("scoreSheetButton"));
    f.Frames(1);
    ASSERT_TRUE(sheet->IsShown());
    EXPECT_TRUE(f.driver.IsVisible("scoreSheetEmpty"));
    EXPECT_EQ(f.driver.TextOf("scoreSheetEmpty"), "No rounds yet");
    // This round suits an open sheet: the computer closes it, and PlayRound presses buttons by
    // name and taps no card.
    PlayRound(f, Round::CpuKnocksHumanTen);
    EXPECT_EQ(sheet->RowTexts(0), (std::array<std::string, 4>{"1", "10", "3", "CPU · knock"}));
    EXPECT_FALSE(f.driver.IsVisible("scoreSheetEmpty"));
}

}  // namespace
