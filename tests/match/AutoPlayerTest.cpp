// The automatic player in the human's seat decides from the table as it is shown when it acts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "match/MatchFixture.h"
#include "tools/AutoPlayer.h"

namespace {

using GameState = SceneController::GameState;
using TurnGame = SceneController::TurnGame;
using CloseGameType = SceneController::CloseGameType;

// The simulator's pace: 0.1 s frames and the fastest cards, so a take from the pile is over
// within one frame.
constexpr float kSimDt = 0.1f;

const std::vector<std::string> kCpuHand = {"10C", "11C", "12C", "4B", "5B", "7B", "8O"};

struct Turn {
    const char* name;
    int level;
    std::vector<std::string> hand;  // seven cards
    std::vector<std::string> pile;  // bottom first; the last card is on top
};

// Lays the table out with the computer's discard just made: the next frame step hands the turn
// to the human, as after any computer turn.
void ComputerHasJustDiscarded(MatchFixture& f, const Turn& t) {
    f.store.SetFloat(SettingsKeys::Velocity, 1.0f);
    f.store.SetInt(SettingsKeys::TypeJoker, 2);
    f.Open();
    ASSERT_TRUE(f.UntilPlaying());
    f.Arrange(t.hand, kCpuHand, t.pile);
    SceneController& m = *f.match;
    TableScript::SetDiscards(m, 1, 1);
    TableScript::SetTurn(m, TurnGame::MachinePlayer);
    TableScript::SetDiscardPending(m);
}

std::vector<std::string> FixtureIds(const CardList& cards) {
    return MatchFixture::Ids(cards);
}

CloseGameType AllowedClose(const Player& hand) {
    return hand.IsRunColor    ? CloseGameType::runcolor
           : hand.IsMenosDiez ? CloseGameType::menosdiez
                              : CloseGameType::knock;
}

struct CloseTurn {
    Turn turn;
    CloseGameType kind;
    std::size_t handAtClose;
};

class AutoPlayerCloseTest : public ::testing::TestWithParam<CloseTurn> {};

// Plays the human's turn until the automatic player closes; the close must be the one the hand
// allows at the moment the button is pressed.
TEST_P(AutoPlayerCloseTest, ClosesWithTheButtonTheHandShowsNow) {
    const CloseTurn& c = GetParam();
    MatchFixture f;
    ComputerHasJustDiscarded(f, c.turn);
    SceneController& m = *f.match;
    SeededRandom random(3);
    AutoPlayer human(m, f.driver, c.turn.level, random);
    for (int frame = 0; frame < 200 && m.State() == GameState::Playing; ++frame) {
        human.Act();
        if (m.State() != GameState::Playing) {
            break;
        }
        ASSERT_FALSE(m.Turn() == TurnGame::SinglePlayer && m.DiscardPending())
            << c.turn.name << ": discarded instead of closing";
        f.driver.Step(kSimDt);
    }
    ASSERT_EQ(m.State(), GameState::DiscardCard) << c.turn.name;
    EXPECT_EQ(m.Closer(), TurnGame::SinglePlayer);
    EXPECT_EQ(m.CloseKind(), c.kind) << c.turn.name;
    EXPECT_EQ(m.CloseKind(), AllowedClose(m.PlayerHand())) << c.turn.name;
    EXPECT_EQ(m.PlayerHand().handPlayer.size(), c.handAtClose) << c.turn.name;
}

INSTANTIATE_TEST_SUITE_P(
    Turns, AutoPlayerCloseTest,
    ::testing::Values(
        // No close with seven cards; the joker on the pile completes a "-10".
        CloseTurn{
            {"take completes -10", 4, {"1O", "2O", "3O", "5C", "5E", "5B", "12E"}, {"10E", "1J"}},
            CloseGameType::menosdiez,
            8},
        // A knock with seven cards is there from the turn's start, before any draw.
        CloseTurn{
            {"knock before drawing", 4, {"1O", "2O", "3O", "5C", "5E", "5B", "2C"}, {"10E", "1J"}},
            CloseGameType::knock,
            7},
        CloseTurn{{"take completes -10 at Hard",
                   2,
                   {"1O", "2O", "3O", "5C", "5E", "5B", "12E"},
                   {"10E", "1J"}},
                  CloseGameType::menosdiez,
                  8}),
    [](const ::testing::TestParamInfo<CloseTurn>& info) {
        std::string name = info.param.turn.name;
        for (char& ch : name) {
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name;
    });

// The computer never takes the pile's card only to throw it straight back; neither does the
// automatic player. In this hand the Extreme level's discard with the pile's 3E taken is 3E.
TEST(AutoPlayerTest, NeverThrowsBackTheCardItTookFromThePile) {
    const Turn t{"throw back",
                 4,
                 {"4C", "8E", "5C", "2C", "1O", "6E", "2J"},
                 {"2O", "3B", "9O", "1E", "9C", "3E"}};
    MatchFixture f;
    ComputerHasJustDiscarded(f, t);
    SceneController& m = *f.match;
    SeededRandom random(3);
    AutoPlayer human(m, f.driver, t.level, random);
    bool discarded = false;
    for (int frame = 0; frame < 200 && !discarded; ++frame) {
        human.Act();
        discarded = m.Turn() == TurnGame::SinglePlayer && m.DiscardPending();
        f.driver.Step(kSimDt);
    }
    ASSERT_TRUE(discarded);
    ASSERT_EQ(m.PlayerHand().handPlayer.size(), 7u);
    EXPECT_NE(m.Pile().back()->CardID, "3E") << "the taken card went straight back";
}

// Steps until the human's turn with nothing moving, the automatic player acting as it goes.
bool UntilHumanToDraw(MatchFixture& f, AutoPlayer& human) {
    SceneController& m = *f.match;
    for (int frame = 0; frame < 200; ++frame) {
        if (m.Turn() == TurnGame::SinglePlayer && !m.DiscardPending() &&
            m.PlayerHand().handPlayer.size() == 7 && !m.CheckAnimations()) {
            return true;
        }
        human.Act();
        f.driver.Step(kSimDt);
    }
    return false;
}

// The computer moves first and takes the card the deal turned up; the automatic player watched
// it go into the computer's row and remembers it, as the computer remembers the human's takes.
TEST(AutoPlayerTest, RemembersTheDealsCardTheComputerTook) {
    MatchFixture f;
    f.store.SetFloat(SettingsKeys::Velocity, 1.0f);
    f.store.SetInt(SettingsKeys::TypeJoker, 2);
    f.store.SetFloat(SettingsKeys::Difficulty, 0.4f);
    f.Open();
    ASSERT_TRUE(f.Until([&] { return f.match->State() == GameState::Playing; }));
    SceneController& m = *f.match;
    // The computer's pair of fives makes a set with the joker it is offered.
    TableScript::Arrange(m, {"1O", "2O", "3O", "9C", "10E", "11B", "12E"},
                         {"5C", "5E", "8B", "9B", "12O", "2C", "7E"}, {"1J"});
    TableScript::SetTurn(m, TurnGame::MachinePlayer);
    SeededRandom random(3);
    AutoPlayer human(m, f.driver, 4, random);
    ASSERT_TRUE(UntilHumanToDraw(f, human));
    ASSERT_NE(std::find(m.RivalHand().handPlayer.begin(), m.RivalHand().handPlayer.end(),
                        f.CardById("1J")),
              m.RivalHand().handPlayer.end())
        << "the computer took the joker";
    ASSERT_EQ(human.Taps(), 0);
    // Its own turn: it draws, knowing what the computer holds of the pile's cards.
    for (int frame = 0; frame < 10 && human.Taps() == 0; ++frame) {
        human.Act();
        f.driver.Step(kSimDt);
    }
    ASSERT_GT(human.Taps(), 0);
    EXPECT_EQ(FixtureIds(human.KnownTakenByComputer()), std::vector<std::string>{"1J"});
}

// With the stock empty the automatic player refills it and, like the computer at its next step,
// looks again at the card now turned up on the pile.
TEST(AutoPlayerTest, LooksAgainAtThePileAfterRefillingTheStock) {
    MatchFixture f(5);
    ComputerHasJustDiscarded(
        f, {"refill", 4, {"1O", "2O", "3O", "5C", "5E", "9B", "12E"}, {"1J", "2J", "11C"}});
    SceneController& m = *f.match;
    // Only the three pile cards are left to play with.
    TableScript::ClearStock(m);
    SeededRandom random(3);
    AutoPlayer human(m, f.driver, 4, random);
    ASSERT_TRUE(UntilHumanToDraw(f, human));
    for (int frame = 0; frame < 100 && m.Stock().empty(); ++frame) {
        human.Act();
        f.driver.Step(kSimDt);
    }
    ASSERT_FALSE(m.Stock().empty()) << "the stock was refilled";
    ASSERT_EQ(m.Pile().size(), 1u);
    const Card* up = m.Pile().back();
    ASSERT_TRUE(up->IsJoker()) << "this seed turns up a joker, " << up->CardID;
    for (int frame = 0; frame < 100 && m.PlayerHand().handPlayer.size() == 7; ++frame) {
        human.Act();
        f.driver.Step(kSimDt);
    }
    ASSERT_EQ(m.PlayerHand().handPlayer.size(), 8u);
    EXPECT_NE(std::find(m.PlayerHand().handPlayer.begin(), m.PlayerHand().handPlayer.end(), up),
              m.PlayerHand().handPlayer.end())
        << "the joker turned up by the refill was taken";
}

// The Basic level may close only from its eleventh turn of a round; the automatic player counts
// its turns afresh in every round, as the computer does.
TEST(AutoPlayerTest, BasicClosesFromItsEleventhTurnInEveryRound) {
    MatchFixture f;
    f.store.SetFloat(SettingsKeys::Velocity, 1.0f);
    f.store.SetFloat(SettingsKeys::Difficulty, 0.0f);
    f.Open();
    SceneController& m = *f.match;
    SeededRandom random(8);
    AutoPlayer human(m, f.driver, 0, random);
    struct Close {
        TurnGame closer;
        int ownDiscards;
    };
    std::vector<Close> closes;
    m.OnRoundScored([&closes](const SceneController& s) {
        const bool byHuman = s.Closer() == TurnGame::SinglePlayer;
        closes.push_back({s.Closer(), byHuman ? s.PlayerDiscards() : s.RivalDiscards()});
    });
    for (int frame = 0; frame < 100000 && closes.size() < 6; ++frame) {
        human.Act();
        f.driver.Step(kSimDt);
    }
    ASSERT_GE(closes.size(), 4u);
    int byHuman = 0;
    for (std::size_t round = 0; round < closes.size(); ++round) {
        byHuman += closes[round].closer == TurnGame::SinglePlayer ? 1 : 0;
        EXPECT_GE(closes[round].ownDiscards, 10) << "round " << round + 1;
    }
    EXPECT_GT(byHuman, 0);
}

}  // namespace
