/*
 * Plays a fixed table through simulated taps and keys and checks what the accessibility settings
 * change: suit marks, reduced motion, confirmed discards and larger text, along with the
 * keyboard's highlight. Settings are written to the store before the match is opened, so a test
 * picks its options, opens, waits for play and then acts on the live scene. Each option is tested
 * both on and off. A card is drawn before one is thrown, because a hand of seven refuses the
 * throw.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/LabelFit.h"
#include "engine/SceneWorld.h"
#include "match/MatchFixture.h"
#include "platform/InputField.h"
#include "table/SuitMarks.h"

namespace {

using GameState = SceneController::GameState;
using TurnGame = SceneController::TurnGame;

// No two of these cards share a number and no two of one suit are consecutive, even once 9C is
// drawn from the stock, so nothing in the hand melds while the tests move cards about.
const std::vector<std::string> kHand = {"2O", "4C", "6E", "8B", "10O", "12C", "1E"};
const std::vector<std::string> kCpu = {"3O", "5C", "7E", "9B", "11O", "3C", "5E"};

class AccessibilityTest : public ::testing::Test {
  protected:
    // Turns on the given options and lays out the fixed table, with 10E on the pile and 9C next in
    // the stock. A failed ASSERT in here ends only this helper, not the test that called it.
    void Start(std::initializer_list<std::string_view> on = {}) {
        f.store.SetInt(SettingsKeys::TypeJoker, 0);
        for (std::string_view key : on) {
            f.store.SetInt(key, 1);
        }
        f.Open();
        ASSERT_TRUE(f.UntilPlaying());
        f.Arrange(kHand, kCpu, {"10E"}, {"9C"});
    }
    SceneController& m() { return *f.match; }
    SceneWorld& world() { return *dynamic_cast<SceneWorld*>(f.driver.CurrentScene()); }
    // A reference to the live hand, so its size and indexes change as cards are drawn and thrown;
    // tests that follow one card keep its pointer instead.
    const std::vector<Card*>& row() { return m().PlayerHand().handPlayer; }
    // Inside the fixture this method hides the type of the same name, so a test has to write ::Key
    // to declare a variable of it. Key::Enter still works, because lookup before :: skips
    // functions.
    void Key(Key key) {
        f.driver.PressKey(key);
        f.Frames(2);
    }
    void Draw() {
        f.TapAt(m().Stock().front()->Object()->position.xy());
        ASSERT_TRUE(f.UntilIdle());
        ASSERT_EQ(row().size(), 8u);
    }
    std::string FocusedWidget() {
        for (const auto& o : world().Objects()) {
            if (o->button && o->button->focused) {
                return o->name;
            }
        }
        return "";
    }

    MatchFixture f;
};

// --- The keyboard's highlight ----------------------------------------------------------------

TEST_F(AccessibilityTest, TheFirstKeyShowsTheHighlightAndDoesNothingElse) {
    // The match is reopened for every key because the highlight, once shown, would let the next
    // key act.
    for (::Key first : {Key::Enter, Key::Space, Key::Down, Key::Up, Key::Right}) {
        SCOPED_TRACE(static_cast<int>(first));
        Start();
        Draw();
        ASSERT_FALSE(m().KeyHighlight()->visible);
        Key(first);
        EXPECT_TRUE(m().KeyHighlight()->visible);
        EXPECT_EQ(row().size(), 8u) << "the first key throws nothing";
        EXPECT_NEAR(m().KeyHighlight()->position.x, row().front()->Object()->position.x, 1e-4f);
    }
}

TEST_F(AccessibilityTest, EnterActsOnTheHighlightedCard) {
    Start();
    Key(Key::Enter);
    ASSERT_TRUE(m().KeyHighlight()->visible);
    // Seven cards: the highlighted card cannot be thrown yet, and the player is told why.
    Key(Key::Enter);
    EXPECT_EQ(row().size(), 7u);
    EXPECT_FALSE(m().Prompts().Refused().empty());
    Key(Key::S);
    // S draws the eighth card; the wait lets it land before Enter throws the highlighted card,
    // still the first in the row.
    ASSERT_TRUE(f.UntilIdle());
    f.Frames(1);
    Card* chosen = row().front();
    ASSERT_TRUE(m().KeyHighlight()->visible);
    Key(Key::Enter);
    EXPECT_EQ(m().Pile().back(), chosen);
    EXPECT_EQ(row().size(), 7u);
}

TEST_F(AccessibilityTest, AButtonTabFocusesTakesEnterAndHidesTheCardsHighlight) {
    Start();
    Draw();
    Key(Key::Right);
    ASSERT_TRUE(m().KeyHighlight()->visible);
    Key(Key::Tab);
    ASSERT_NE(FocusedWidget(), "");
    EXPECT_FALSE(m().KeyHighlight()->visible) << "one focus at a time";
    // Six more tabs at most, so a button that cannot be reached ends in the assertion below rather
    // than in an endless loop.
    for (int i = 0; i < 6 && FocusedWidget() != "sortButton"; ++i) {
        Key(Key::Tab);
    }
    ASSERT_EQ(FocusedWidget(), "sortButton");
    const auto order = m().RowOrder();
    Key(Key::Enter);
    EXPECT_NE(m().RowOrder(), order) << "Enter pressed the focused button";
    EXPECT_EQ(row().size(), 8u) << "and threw no card";
    // The arrows go back to the cards and take the focus off the button.
    ASSERT_TRUE(f.UntilIdle());
    Key(Key::Right);
    EXPECT_EQ(FocusedWidget(), "");
    EXPECT_TRUE(m().KeyHighlight()->visible);
    Card* chosen = nullptr;
    // Sorting may have moved the cards, so the one under the highlight is found by its x position.
    // Cards stand about a unit apart, so a match within 1e-4 picks out a single card.
    for (Card* card : row()) {
        if (std::fabs(card->Object()->position.x - m().KeyHighlight()->position.x) < 1e-4f) {
            chosen = card;
        }
    }
    ASSERT_NE(chosen, nullptr);
    Key(Key::Enter);
    EXPECT_EQ(m().Pile().back(), chosen);
}

// --- Suit marks --------------------------------------------------------------------------------

TEST_F(AccessibilityTest, SuitMarksStandBesideTheIndexOfFaceUpCardsOnly) {
    Start({SettingsKeys::SuitMarksValue});
    const SuitMarks* marks = m().SuitMarksShown();
    ASSERT_NE(marks, nullptr);
    for (const Card* card : row()) {
        const GameObject* mark = marks->MarkOf(card);
        ASSERT_NE(mark, nullptr) << card->CardID;
        EXPECT_TRUE(mark->visible) << card->CardID;
        const Vec3 at = card->Object()->position;
        EXPECT_NEAR(mark->position.x, at.x + SuitMarks::kOffset.x, 1e-4f);
        EXPECT_NEAR(mark->position.y, at.y + SuitMarks::kOffset.y, 1e-4f);
        EXPECT_EQ(mark->sortingOrder, card->Object()->sortingOrder);
        // The mark's image is named by the last character of the card's id: 10O uses
        // Images/Suits/O.
        EXPECT_EQ(mark->sprite->path,
                  "Images/Suits/" + card->CardID.substr(card->CardID.size() - 1));
    }
    // A face-down card does have a mark object, but a hidden one, so its suit is not given away.
    for (const Card* card : m().RivalHand().handPlayer) {
        EXPECT_FALSE(marks->MarkOf(card)->visible) << "face down: " << card->CardID;
    }
    EXPECT_FALSE(marks->MarkOf(m().Stock().front())->visible);
    EXPECT_TRUE(marks->MarkOf(m().Pile().back())->visible);
}

TEST_F(AccessibilityTest, WithoutTheOptionNoSuitMarkExists) {
    Start();
    EXPECT_EQ(m().SuitMarksShown(), nullptr);
    for (const auto& o : world().Objects()) {
        // Searching backwards from position 0 can match only at the very start, so this rejects
        // names that begin with suitMark.
        EXPECT_EQ(o->name.rfind("suitMark", 0), std::string::npos) << o->name;
    }
}

TEST_F(AccessibilityTest, TheExtraJokersHaveNoSuitMark) {
    f.store.SetInt(SettingsKeys::SuitMarksValue, 1);
    f.store.SetInt(SettingsKeys::TypeJoker, 2);
    f.Open();
    ASSERT_TRUE(f.UntilPlaying());
    const SuitMarks* marks = m().SuitMarksShown();
    ASSERT_NE(marks, nullptr);
    for (const char* id : {"1J", "2J"}) {
        EXPECT_EQ(marks->MarkOf(f.CardById(id)), nullptr) << id;
    }
    EXPECT_NE(marks->MarkOf(f.CardById("1O")), nullptr);
}

// --- Reduced motion ----------------------------------------------------------------------------

// Frames from a draw from the stock until nothing on the table moves.
int FramesToSettle(MatchFixture& f) {
    f.TapAt(f.match->Stock().front()->Object()->position.xy());
    int frames = 1;
    // The cap makes a table that never settles return 1000, far above the limit of 4 that reduced
    // motion allows.
    while (f.match->CheckAnimations() && frames < 1000) {
        f.Frames(1);
        ++frames;
    }
    return frames;
}

TEST_F(AccessibilityTest, ReducedMotionMovesAndTurnsCardsAtOnce) {
    Start({SettingsKeys::ReducedMotionValue});
    EXPECT_TRUE(m().ReducedMotion());
    EXPECT_LE(FramesToSettle(f), 4);
    EXPECT_EQ(row().size(), 8u);
    // The drawn card stands face up in its place.
    for (std::size_t i = 0; i < row().size(); ++i) {
        EXPECT_EQ(row()[i]->ShownImage(), row()[i]->frontCard) << i;
        EXPECT_NEAR(row()[i]->Object()->position.x, -2.97f + 0.984f * static_cast<float>(i), 1e-3f);
    }
    // Nothing pulses: the glows have no tween.
    EXPECT_EQ(m().ObjectOf(CardTable::TableObject::StockGlow)->TweenCount(), 0);
    EXPECT_EQ(m().ObjectOf(CardTable::TableObject::PileGlow)->TweenCount(), 0);
}

TEST_F(AccessibilityTest, WithoutReducedMotionCardsStillMoveOverTheirTime) {
    Start();
    EXPECT_FALSE(m().ReducedMotion());
    EXPECT_GT(FramesToSettle(f), 15);
    EXPECT_GT(m().ObjectOf(CardTable::TableObject::StockGlow)->TweenCount(), 0);
}

TEST_F(AccessibilityTest, ReducedMotionSkipsTheLongShuffle) {
    // Start() waits for play and would step past the shuffle, so the match is opened directly and
    // its frames are counted here.
    f.store.SetInt(SettingsKeys::ReducedMotionValue, 1);
    f.Open();
    int frames = 0;
    while (m().State() == GameState::Shuffling && frames < 1000) {
        f.Frames(1);
        ++frames;
    }
    EXPECT_LT(frames, 60) << "well under the four seconds of the shuffle";
    // The computer's moves still rest long enough to follow.
    EXPECT_GT(m().MoveHoldSeconds(), 0.6f);
}

// --- Confirm discard ---------------------------------------------------------------------------

TEST_F(AccessibilityTest, ConfirmDiscardTakesASecondTapOnTheChosenCard) {
    Start({SettingsKeys::ConfirmDiscardValue});
    Draw();
    Card* first = row()[2];
    Card* second = row()[5];
    f.TapAt(first->Object()->position.xy());
    EXPECT_EQ(row().size(), 8u);
    EXPECT_EQ(m().DiscardChoice(), first);
    f.Frames(1);
    EXPECT_EQ(m().Prompts().StepLabel()->label->text, "Tap it again to throw it");
    EXPECT_TRUE(m().KeyHighlight()->visible);
    EXPECT_NEAR(m().KeyHighlight()->position.x, first->Object()->position.x, 1e-4f);
    // Another card changes the choice; a tap on the chosen card throws it.
    f.TapAt(second->Object()->position.xy());
    EXPECT_EQ(row().size(), 8u);
    EXPECT_EQ(m().DiscardChoice(), second);
    f.Frames(1);
    f.TapAt(second->Object()->position.xy());
    EXPECT_EQ(m().Pile().back(), second);
    EXPECT_EQ(row().size(), 7u);
    EXPECT_EQ(m().DiscardChoice(), nullptr);
}

TEST_F(AccessibilityTest, ConfirmDiscardTakesEnterOnTheChosenCard) {
    Start({SettingsKeys::ConfirmDiscardValue});
    Draw();
    Card* chosen = row()[4];
    f.TapAt(chosen->Object()->position.xy());
    ASSERT_EQ(m().DiscardChoice(), chosen);
    // The tap has already brought up the highlight, so this Enter is not spent on showing it and
    // throws the card at once.
    Key(Key::Enter);
    EXPECT_EQ(m().Pile().back(), chosen);
}

TEST_F(AccessibilityTest, WithoutConfirmDiscardOneTapThrows) {
    Start();
    Draw();
    Card* card = row()[2];
    f.TapAt(card->Object()->position.xy());
    EXPECT_EQ(m().Pile().back(), card);
    EXPECT_EQ(m().DiscardChoice(), nullptr);
}

TEST_F(AccessibilityTest, WithoutConfirmDiscardTheKeyboardsChoiceAsksForNoSecondTap) {
    Start();
    Draw();
    // The first arrow only shows the highlight, which must not count as choosing a card.
    Key(Key::Right);
    EXPECT_EQ(m().DiscardChoice(), nullptr);
    EXPECT_EQ(m().Prompts().StepLabel()->label->text, "Throw one");
}

// --- Larger text -------------------------------------------------------------------------------

float HeadlessWidth(std::string_view text, float size) {
    // Every code point counts 0.55 of the size, so the result needs no font: "Tolvena" has 7 of
    // them and measures 96.25 at size 25. Counting bytes would make captions with accented letters
    // too wide.
    return 0.55f * size * static_cast<float>(InputField::CodePointCount(text));
}

TEST_F(AccessibilityTest, LargerTextScalesTheTableTextsAndKeepsCaptionsOnTheirButtons) {
    Start({SettingsKeys::LargeTextValue});
    Scene& scene = world();
    ASSERT_FLOAT_EQ(scene.TextScale(), 1.25f);
    EXPECT_FLOAT_EQ(scene.MeasureText("Tolvena", 20.0f).x, HeadlessWidth("Tolvena", 25.0f));
    const GameObject& turn = *m().Prompts().TurnLabel();
    EXPECT_FLOAT_EQ(LabelFit::DrawSize(turn, scene.TextScale(), HeadlessWidth),
                    turn.label->size * 1.25f);
    for (const GameObject* button :
         {m().ButtonOf(CardTable::TableButton::Continue),
          m().ButtonOf(CardTable::TableButton::Knock), m().SortButton(), m().HintButton()}) {
        // A caption may grow only as far as its button allows: it keeps at least its own size and
        // still has to fit. The factor 100 brings the hit rectangle to the units of the text, so
        // four characters at size 25, 55 wide, need a rectangle at least 0.55 wide.
        const float size = LabelFit::DrawSize(*button, scene.TextScale(), HeadlessWidth);
        EXPECT_GE(size, button->label->size) << button->name;
        EXPECT_LE(HeadlessWidth(button->label->text, size), button->hitRect.width * 100.0f)
            << button->name;
    }
}

TEST_F(AccessibilityTest, WithoutLargerTextLabelsKeepTheirSizes) {
    Start();
    Scene& scene = world();
    EXPECT_FLOAT_EQ(scene.TextScale(), 1.0f);
    for (const GameObject* o : {m().SortButton(), m().Prompts().TurnLabel()}) {
        EXPECT_FLOAT_EQ(LabelFit::DrawSize(*o, scene.TextScale(), HeadlessWidth), o->label->size);
    }
}

}  // namespace
