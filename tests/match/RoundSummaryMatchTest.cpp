// The end of a round against the computer: where laid-off cards stand, the marks on the revealed
// rows and what the round-points panel says.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "match/GameSceneTemplates.h"
#include "match/MatchFixture.h"
#include "platform/Scene.h"

namespace {

using GameState = SceneController::GameState;
using TurnGame = SceneController::TurnGame;

// Distance between the centres of neighbouring cards. Seven cards run from -2.97 to -2.97 + 6 *
// 0.984 = 2.934, so a full hand is nearly centred on x = 0.
constexpr float kRowStep = 0.984f;
constexpr float kRowStart = -2.97f;

// Gives -1 for a card that is not in the row. The tests assert that the laid-off card was found
// before they add to its index, since -1 + 1 would point at the first card.
int IndexOf(const CardList& row, const std::string& id) {
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (row[i]->CardID == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Every card of the row at its place, in row order: no gap is left.
void ExpectRowWithoutGaps(const CardList& row, float y) {
    // The place is worked out from the index alone, so a card left where it stood after another
    // has gone fails, as does every card behind the hole.
    for (std::size_t i = 0; i < row.size(); ++i) {
        const Vec3 at = row[i]->Object()->position;
        EXPECT_NEAR(at.x, kRowStart + kRowStep * static_cast<float>(i), 1e-3f) << row[i]->CardID;
        EXPECT_NEAR(at.y, y, 1e-3f) << row[i]->CardID;
    }
}

// A visible circle of the given markers stands at the card's x.
bool MarkedAt(const std::vector<GameObject*>& circles, const Card* card, float y) {
    // Hidden circles may stay in the list at an old place, so they are passed over. The height is
    // compared as well because the two rows have their marks at different y.
    return std::any_of(circles.begin(), circles.end(), [&](const GameObject* o) {
        return o->visible && std::abs(o->position.x - card->Object()->position.x) < 1e-3f &&
               std::abs(o->position.y - y) < 1e-3f;
    });
}

// One setting of the stored row order. The test runs under each of them because the place of a
// laid-off card must hold however the row is sorted.
struct Ordering {
    // Becomes the suffix of the test name, so it may hold only letters, digits and underscores.
    const char* name;
    int rank;
    int suit;
    int free;
    int melds;
};

// Brings the table to the lay-off after the human's knock, once for each Ordering. It stops there
// with Continue showing; a test that needs the points clicks that button itself.
class HumanKnockLayOffTest : public ::testing::TestWithParam<Ordering> {
  protected:
    // The human knocks with 4O 5O 6O + 5C 5E 5B and 2C (9B is thrown to close); the computer's
    // 3O goes below the run.
    void KnockAndScore() {
        const Ordering o = GetParam();
        // The order options and totals go into the store before Open. The totals 40 and 30 are the
        // base for the sums on the panel.
        f.store.SetInt(SettingsKeys::TypeJoker, 0);
        f.store.SetInt(SettingsKeys::RankValue, o.rank);
        f.store.SetInt(SettingsKeys::SuitValue, o.suit);
        f.store.SetInt(SettingsKeys::FreeValue, o.free);
        f.store.SetInt(SettingsKeys::MeldsValue, o.melds);
        f.store.SetInt(SettingsKeys::TotalPointsPlayer, 40);
        f.store.SetInt(SettingsKeys::TotalPointsCpu, 30);
        f.Open();
        ASSERT_TRUE(f.UntilPlaying());
        f.Arrange({"4O", "5O", "6O", "5C", "5E", "5B", "2C", "9B"},
                  {"7C", "8C", "9C", "2E", "3O", "11C", "2B"}, {"10E"});
        TableScript::SetDiscards(*f.match, 1, 1);
        TableScript::SetTurn(*f.match, TurnGame::SinglePlayer);
        f.Frames(1);
        ASSERT_TRUE(f.driver.Click("knockButton"));
        // The computer lays its card off without any input, so the button's return is the sign
        // that this is done.
        ASSERT_TRUE(f.Until([&] { return f.match->Shows(CardTable::TableButton::Continue); }));
        ASSERT_EQ(f.match->State(), GameState::LayOff);
        // The tests compare positions, which settle only when the cards have stopped moving.
        ASSERT_TRUE(f.UntilIdle());
    }
    MatchFixture f;
};

TEST_P(HumanKnockLayOffTest, TheComputersLayOffStandsAtTheRunsStartAndLeavesNoGap) {
    KnockAndScore();
    SceneController& m = *f.match;
    const CardList& row = m.PlayerHand().handPlayer;
    // Seven cards are left after 9B is thrown, and the computer's 3O makes eight.
    ASSERT_EQ(row.size(), 8u);
    const int three = IndexOf(row, "3O");
    ASSERT_GE(three, 0) << "laid off into the human's hand";
    EXPECT_EQ(IndexOf(row, "4O"), three + 1) << "beside its run";
    // Only the ordering that keeps melds together is held to the whole run in sequence. In the
    // others just 3O beside 4O is required, as other cards may stand further along.
    if (GetParam().melds == 1) {
        EXPECT_EQ(IndexOf(row, "5O"), three + 2);
        EXPECT_EQ(IndexOf(row, "6O"), three + 3);
    }
    ExpectRowWithoutGaps(row, -2.27f);
    // The computer gave one of its seven cards away, and the six left must have closed up over the
    // hole.
    EXPECT_EQ(m.RivalHand().handPlayer.size(), 6u);
    ExpectRowWithoutGaps(m.RivalHand().handPlayer, 2.27f);
}

TEST_P(HumanKnockLayOffTest, ThePanelSaysWhoClosedHowTheLayOffsAndThePoints) {
    KnockAndScore();
    SceneController& m = *f.match;
    // Ends the lay-off and has the round scored; the next wait is for the button under the points
    // panel.
    ASSERT_TRUE(f.driver.Click("continueButton"));
    ASSERT_TRUE(f.Until([&] { return m.Shows(CardTable::TableButton::Continue); }));
    ASSERT_EQ(m.State(), GameState::RoundEnd);
    const RoundSummary& s = m.Summary();
    auto text = [&](RoundSummary::Line line) { return s.LabelOf(line)->label->text; };
    // The 2 points are the unmelded 2C.
    EXPECT_EQ(text(RoundSummary::Headline), "YOU knock with 2 points");
    EXPECT_EQ(text(RoundSummary::LayOffs), "CPU laid off 1 card");
    // The computer keeps 2E 2B 11C: 2 + 2 + 10.
    EXPECT_EQ(text(RoundSummary::Points), "YOU : 2       CPU : 14");
    // 40 + 2 for the human and 30 + 14 for the computer.
    EXPECT_EQ(text(RoundSummary::Totals), "Totals: YOU 42 · CPU 44");
    for (int line = 0; line < RoundSummary::kLineCount; ++line) {
        EXPECT_TRUE(s.LabelOf(static_cast<RoundSummary::Line>(line))->visible) << line;
    }

    // The laid-off card carries the marker of the run it went to.
    ASSERT_TRUE(f.UntilIdle());
    f.Frames(1);
    const float markerY = -1.14f;
    // Which marker the run receives depends on the order of the melds in the row, so the circles
    // of all four lists are pooled and any of them may mark 3O.
    std::vector<GameObject*> circles;
    for (const auto* marks :
         {&m.Markers(CardTable::MeldMarker::Yellow), &m.Markers(CardTable::MeldMarker::White),
          &m.PlayerMarks().Circles(0), &m.PlayerMarks().Circles(1)}) {
        circles.insert(circles.end(), marks->begin(), marks->end());
    }
    EXPECT_TRUE(MarkedAt(circles, f.CardById("3O"), markerY));
    // The computer's revealed run is marked under its row, its unmelded cards carry points.
    EXPECT_TRUE(MarkedAt(m.RivalMarks().Circles(0), f.CardById("8C"), 1.14f));
    std::vector<std::string> points;
    // Labels without a card to value stay in the list hidden, so the visible ones alone are
    // gathered.
    for (const GameObject* label : m.RivalMarks().Points()) {
        if (label->visible) {
            points.push_back(label->label->text);
        }
    }
    // The labels follow the row, whose order varies. Sorting is by text, not by number, which puts
    // "10" before "2".
    std::sort(points.begin(), points.end());
    EXPECT_EQ(points, (std::vector<std::string>{"10", "2", "2"}));
    std::vector<std::string> own;
    // 2C is the human's one unmelded card, so whatever label shows must stand at its x, and the
    // comparison below allows no second one.
    for (const GameObject* label : m.PlayerMarks().Points()) {
        if (label->visible) {
            own.push_back(label->label->text);
            EXPECT_NEAR(label->position.x, f.CardById("2C")->Object()->position.x, 1e-3f);
        }
    }
    EXPECT_EQ(own, (std::vector<std::string>{"2"}));

    // Continue takes the summary and its marks away.
    ASSERT_TRUE(f.driver.Click("continueButton"));
    f.Frames(1);
    EXPECT_FALSE(s.LabelOf(RoundSummary::Headline)->visible);
    EXPECT_FALSE(s.LabelOf(RoundSummary::Points)->visible);
    for (const GameObject* label : m.RivalMarks().Points()) {
        EXPECT_FALSE(label->visible);
    }
}

// The last argument names each case after its Ordering, so a failure tells which sorting broke.
INSTANTIATE_TEST_SUITE_P(Orders, HumanKnockLayOffTest,
                         ::testing::Values(Ordering{"melds_rank", 1, 0, 0, 1},
                                           Ordering{"suit_only", 0, 1, 0, 0},
                                           Ordering{"free", 1, 0, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The other direction: the human lays off by a tap, and the card must go in front of the
// computer's run instead of at the end of its row.
TEST(ComputerKnockLayOffTest, TheHumansCardBelowARunStandsAtItsStart) {
    MatchFixture f;
    f.store.SetInt(SettingsKeys::TypeJoker, 0);
    f.store.SetFloat(SettingsKeys::Difficulty, 0.1f);
    f.Open();
    ASSERT_TRUE(f.UntilPlaying());
    // The computer knocks with 4O 5O 6O + 2C 2E 2B and 3C; the human's 3O goes below the run.
    f.Arrange({"3O", "1C", "9O", "11C", "3E", "12E", "10B"},
              {"4O", "5O", "6O", "2C", "2E", "2B", "3C"}, {"10E"});
    TableScript::SetDiscards(*f.match, 1, 1);
    TableScript::SetTurn(*f.match, TurnGame::MachinePlayer);
    f.Frames(1);
    SceneController& m = *f.match;
    ASSERT_EQ(m.State(), GameState::LayOff);
    ASSERT_TRUE(f.Until([&] { return m.Shows(CardTable::TableButton::Continue); }));
    ASSERT_TRUE(f.UntilIdle());
    f.Frames(1);
    // Its melds are marked once its hand is turned up, so the human sees where to lay off.
    EXPECT_TRUE(MarkedAt(m.RivalMarks().Circles(0), f.CardById("4O"), 1.14f) ||
                MarkedAt(m.RivalMarks().Circles(1), f.CardById("4O"), 1.14f));
    // The tap falls 0.4 left of the centre, less than half the row step of 0.984, so it stays on
    // 3O and off its neighbour.
    f.TapAt(f.CardById("3O")->Object()->position.xy() + Vec2{-0.4f, 0.0f});
    const CardList& row = m.RivalHand().handPlayer;
    ASSERT_EQ(row.size(), 8u);
    const int three = IndexOf(row, "3O");
    ASSERT_GE(three, 0);
    EXPECT_EQ(IndexOf(row, "4O"), three + 1);
    // With 3O at index i, the run 4O 5O 6O must fill i + 1 to i + 3.
    EXPECT_EQ(IndexOf(row, "6O"), three + 3);
    ASSERT_TRUE(f.UntilIdle());
    ExpectRowWithoutGaps(row, 2.27f);
    // The human's row is down to six cards and must have closed up as well.
    ExpectRowWithoutGaps(m.PlayerHand().handPlayer, -2.27f);

    ASSERT_TRUE(f.driver.Click("continueButton"));
    ASSERT_TRUE(f.Until([&] { return m.Shows(CardTable::TableButton::Continue); }));
    // The computer's melds leave 3C over, hence 3 points.
    EXPECT_EQ(m.Summary().LabelOf(RoundSummary::Headline)->label->text, "CPU knocks with 3 points");
    EXPECT_EQ(m.Summary().LabelOf(RoundSummary::LayOffs)->label->text, "YOU laid off 1 card");
}

}  // namespace

namespace {

// Builds its own RoundSummary on the match's scene, so the language, names and points can be
// chosen freely without playing a round.
TEST(RoundSummaryFitTest, ALongLineIsDrawnSmallerToStayInsideThePanel) {
    MatchFixture f;
    f.Open();
    Scene& scene = *f.match->GetScene();
    RoundSummary s("es");
    s.Create(scene, GameSceneTemplates::Label, nullptr, {0.6f, 0.0f});
    RoundSummary::Facts facts;
    facts.playerName = s.PlayerName();
    facts.rivalName = "Bartolomé de las Casas Fernández";  // an opponent's long name
    // Makes the rival the closer, which brings the long name into the headline.
    facts.playerClosed = false;
    facts.playerRound = -100;
    facts.rivalRound = 101;
    facts.playerTotal = -195;
    facts.rivalTotal = 187;
    s.Show(facts);
    // Without this the width check alone would also pass if no line had been long enough to need
    // shrinking.
    bool shrunk = false;
    for (int i = 0; i < RoundSummary::kLineCount; ++i) {
        const GameObject* line = s.LabelOf(static_cast<RoundSummary::Line>(i));
        if (!line->visible) {
            continue;
        }
        // Measured at the size the label has now, after any shrinking, so this is the width really
        // drawn.
        const float width = scene.MeasureText(line->label->text, line->label->size).x;
        EXPECT_LE(width, RoundSummary::kMaxLineWidth) << line->label->text;
        shrunk = shrunk || line->label->size < 22.0f;
    }
    EXPECT_TRUE(shrunk) << "the long lines are drawn smaller";
    // A short line keeps its size.
    facts.rivalName = "CPU";
    s.Show(facts);
    // The same object is shown twice on purpose: the size has to return to 28 and not stay at what
    // the long name needed.
    EXPECT_FLOAT_EQ(s.LabelOf(RoundSummary::Headline)->label->size, 28.0f);
}

}  // namespace
