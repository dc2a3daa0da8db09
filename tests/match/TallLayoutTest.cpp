#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "frontend/HomePanel.h"
#include "frontend/MenuCameraFit.h"
#include "match/MatchFixture.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "tools/AutoPlayer.h"
#include "tools/MatchAudit.h"

namespace {

using GameState = SceneController::GameState;
using TableButton = CardTable::TableButton;
using Row = TableLayout::Row;

const std::vector<std::string> kHand = {"2O", "4C", "6E", "8B", "10O", "12C", "1E"};
const std::vector<std::string> kCpu = {"3O", "5C", "7E", "9B", "11O", "3C", "5E"};
constexpr Vec2i kPhone{720, 1280};

// An object's drawn rectangle in screen pixels.
struct Box {
    float x0, y0, x1, y1;
    float Width() const { return x1 - x0; }
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool Inside(Vec2i screen) const {
        return x0 >= 0 && y0 >= 0 && x1 <= static_cast<float>(screen.x) &&
               y1 <= static_cast<float>(screen.y);
    }
    Box Union(const Box& o) const {
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
};

Box ScreenBox(const Scene& scene, const GameObject& o) {
    const Vec2 half{o.size.x * o.scale.x / 2, o.size.y * o.scale.y / 2};
    const Vec2 a = scene.WorldToScreen(o.position.xy() - half);
    const Vec2 b = scene.WorldToScreen(o.position.xy() + half);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

class TallLayoutTest : public ::testing::Test {
  protected:
    // A table on a window of `screen`, the human to throw from eight cards.
    void Start(Vec2i screen, std::initializer_list<std::string_view> on = {}) {
        f.store.SetInt(SettingsKeys::TypeJoker, 0);
        for (std::string_view key : on) {
            f.store.SetInt(key, 1);
        }
        f.driver.Resize(screen);
        f.Open();
        ASSERT_TRUE(f.UntilPlaying());
        f.Arrange(kHand, kCpu, {"10E"}, {"9C"});
        // Pressed and released in two frames, as the free order reads a tap.
        const Vec2 stock = m().Stock().front()->Object()->position.xy();
        f.driver.PointerDown(stock);
        f.Frames(1);
        f.driver.PointerUp(stock);
        f.Frames(1);
        ASSERT_TRUE(f.UntilIdle());
        ASSERT_EQ(row().size(), 8u);
    }
    // A wide table where the computer knocks at once, the human to lay off 8B onto its run of
    // bastos (12E fits nothing).
    void StartComputerKnock() {
        f.store.SetInt(SettingsKeys::TypeJoker, 0);
        f.store.SetFloat(SettingsKeys::Difficulty, 0.1f);
        f.driver.Resize({1136, 640});
        f.Open();
        ASSERT_TRUE(f.UntilPlaying());
        f.Arrange({"8B", "1O", "5O", "9O", "11C", "3E", "12E"},
                  {"5B", "6B", "7B", "2O", "2C", "2E", "3C"}, {"10E"});
        TableScript::SetDiscards(m(), 1, 1);
        TableScript::SetTurn(m(), SceneController::TurnGame::MachinePlayer);
        f.Frames(1);
        ASSERT_EQ(m().State(), GameState::LayOff);
        ASSERT_TRUE(f.Until([&] { return m().Shows(TableButton::Continue); }));
    }
    SceneController& m() { return *f.match; }
    const Scene& scene() { return *f.driver.CurrentScene(); }
    const std::vector<Card*>& row() { return m().PlayerHand().handPlayer; }
    Box BoxOf(const GameObject* o) { return ScreenBox(scene(), *o); }

    MatchFixture f;
};

struct Named {
    std::string name;
    Box box;
};

class TallWindowTest : public TallLayoutTest, public ::testing::WithParamInterface<Vec2i> {};

// Every card of both rows, the piles and the buttons (one of each group sharing a place: the
// three close buttons, and continue with shuffle) lie inside the window and clear of each other.
TEST_P(TallWindowTest, EveryCardPileAndButtonLiesInsideTheWindowClearOfTheOthers) {
    const Vec2i screen = GetParam();
    {
        Start(screen);
        ASSERT_TRUE(m().Layout().Tall());
        std::vector<Named> pieces;
        for (std::size_t i = 0; i < row().size(); ++i) {
            pieces.push_back({"card " + row()[i]->CardID, BoxOf(row()[i]->Object())});
        }
        const CardList& rival = m().RivalHand().handPlayer;
        Box rivalRow = BoxOf(rival.front()->Object());
        for (const Card* card : rival) {
            rivalRow = rivalRow.Union(BoxOf(card->Object()));
            EXPECT_TRUE(BoxOf(card->Object()).Inside(screen)) << card->CardID;
        }
        pieces.push_back({"the opponent's row", rivalRow});
        pieces.push_back({"stock", BoxOf(m().Stock().front()->Object())});
        pieces.push_back({"pile", BoxOf(m().Pile().back()->Object())});
        const Box close = BoxOf(m().ButtonOf(TableButton::Knock));
        const Box lower = BoxOf(m().ButtonOf(TableButton::Continue));
        pieces.push_back({"close button", close});
        pieces.push_back({"continue button", lower});
        pieces.push_back({"hint button", BoxOf(m().HintButton())});
        pieces.push_back({"sort button", BoxOf(m().SortButton())});
        pieces.push_back({"menu button", BoxOf(m().Home()->backButton)});
        pieces.push_back({"scores button", BoxOf(f.driver.Find("scoreSheetButton"))});
        for (TableButton same : {TableButton::MenosDiez, TableButton::RunColor}) {
            EXPECT_EQ(BoxOf(m().ButtonOf(same)).x0, close.x0);
            EXPECT_EQ(BoxOf(m().ButtonOf(same)).y0, close.y0);
        }
        EXPECT_EQ(BoxOf(m().ButtonOf(TableButton::Shuffle)).y0, lower.y0);
        for (std::size_t a = 0; a < pieces.size(); ++a) {
            EXPECT_TRUE(pieces[a].box.Inside(screen)) << pieces[a].name;
            for (std::size_t b = a + 1; b < pieces.size(); ++b) {
                EXPECT_FALSE(pieces[a].box.Overlaps(pieces[b].box))
                    << pieces[a].name << " and " << pieces[b].name;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, TallWindowTest,
                         ::testing::Values(kPhone, Vec2i{1080, 2400}, Vec2i{900, 1000},
                                           Vec2i{600, 900}),
                         [](const ::testing::TestParamInfo<Vec2i>& info) {
                             return std::to_string(info.param.x) + "x" +
                                    std::to_string(info.param.y);
                         });

class TallGameOverTest : public TallLayoutTest, public ::testing::WithParamInterface<Vec2i> {};

// The match's end on an upright window: the result's ribbon and the trophy stand inside the
// window and clear of both rows, the piles, the buttons and the side icons.
TEST_P(TallGameOverTest, TheResultCoversNothingThePlayerNeeds) {
    const Vec2i screen = GetParam();
    f.store.SetInt(SettingsKeys::TypeJoker, 0);
    f.driver.Resize(screen);
    f.Open();
    ASSERT_TRUE(f.UntilPlaying());
    f.Arrange({"5O", "6O", "7O", "8O", "9O", "10O", "11O", "12O"},
              {"7C", "8C", "9C", "2E", "5B", "3C", "2B"}, {"10E"});
    TableScript::SetTurn(m(), SceneController::TurnGame::SinglePlayer);
    TableScript::SetDiscards(m(), 1, 1);
    f.Frames(1);
    ASSERT_TRUE(f.driver.Click("runColorButton"));
    ASSERT_TRUE(f.Until([&] {
        return m().State() == GameState::RoundEnd && m().Shows(TableButton::Continue) &&
               !m().CheckAnimations();
    }));
    ASSERT_TRUE(f.driver.Click("continueButton"));
    ASSERT_EQ(m().State(), GameState::GameOver);
    ASSERT_TRUE(f.Until([&] { return m().Shows(TableButton::Continue); }));
    ASSERT_TRUE(m().Layout().Tall());

    const Box ribbon = BoxOf(m().ObjectOf(CardTable::TableObject::WinText));
    const Box trophy = BoxOf(m().ObjectOf(CardTable::TableObject::Trophy));
    ASSERT_TRUE(m().ObjectOf(CardTable::TableObject::WinText)->visible);
    ASSERT_TRUE(m().ObjectOf(CardTable::TableObject::Trophy)->visible);
    ASSERT_GT(trophy.Width(), 50.0f) << "the trophy has its picture's size";
    std::vector<Named> needed;
    for (const CardList* hand : {&m().PlayerHand().handPlayer, &m().RivalHand().handPlayer}) {
        for (const Card* card : *hand) {
            needed.push_back({"card " + card->CardID, BoxOf(card->Object())});
        }
    }
    ASSERT_FALSE(needed.empty()) << "the rows stay on the table";
    needed.push_back({"stock", BoxOf(m().Stock().front()->Object())});
    needed.push_back({"pile", BoxOf(m().Pile().back()->Object())});
    needed.push_back({"continue button", BoxOf(m().ButtonOf(TableButton::Continue))});
    needed.push_back({"menu button", BoxOf(m().Home()->backButton)});
    needed.push_back({"scores button", BoxOf(f.driver.Find("scoreSheetButton"))});
    needed.push_back({"player icon", BoxOf(m().ObjectOf(CardTable::TableObject::PlayerIcon))});
    needed.push_back({"rival icon", BoxOf(m().ObjectOf(CardTable::TableObject::RivalIcon))});
    for (const auto& [name, piece] : {std::pair{"ribbon", ribbon}, std::pair{"trophy", trophy}}) {
        EXPECT_TRUE(piece.Inside(screen)) << name;
        for (const Named& n : needed) {
            EXPECT_FALSE(piece.Overlaps(n.box)) << name << " covers the " << n.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, TallGameOverTest,
                         ::testing::Values(kPhone, Vec2i{1080, 2400}, Vec2i{600, 900}),
                         [](const ::testing::TestParamInfo<Vec2i>& info) {
                             return std::to_string(info.param.x) + "x" +
                                    std::to_string(info.param.y);
                         });

// On a phone held upright the wide table shrinks to the window's width; the tall layout's
// cards are far wider.
TEST_F(TallLayoutTest, CardsAreFarWiderThanOnTheWideTableShrunkToThePhone) {
    Start(kPhone);
    const float tall = BoxOf(row().front()->Object()).Width();
    // The wide table with its whole width in view, as it was fitted to this window.
    const float pixelsPerUnit =
        static_cast<float>(kPhone.y) / (2.0f * MenuCameraFit::OrthographicSizeFor(kPhone));
    const float strip = 1.23f * pixelsPerUnit;
    std::cout << "card width at 720x1280: tall " << tall << " px, wide strip " << strip
              << " px, ratio " << tall / strip << "\n";
    EXPECT_GE(tall / strip, 1.6f);
    for (const Card* card : row()) {
        EXPECT_NEAR(BoxOf(card->Object()).Width(), tall, 0.01f) << "every card alike";
    }
}

// Input follows the layout: a click where a card is drawn, near its top-left corner or its
// middle, chooses that card (confirm discard asks for a second tap before the throw).
TEST_F(TallLayoutTest, AClickOnEachCardOfTheTallRowsChoosesThatCard) {
    Start(kPhone, {SettingsKeys::ConfirmDiscardValue});
    const std::vector<Card*> cards = row();
    for (Vec2 within : {Vec2{0.0f, 0.0f}, Vec2{-0.5f, 0.8f}, Vec2{0.5f, -0.8f}}) {
        for (Card* card : cards) {
            f.TapAt(card->Object()->position.xy() + within);
            EXPECT_EQ(m().DiscardChoice(), card) << card->CardID;
            EXPECT_EQ(row().size(), 8u);
        }
    }
    // The second tap throws it.
    Card* last = cards.back();
    f.TapAt(last->Object()->position.xy());
    EXPECT_EQ(m().Pile().back(), last);
}

// The card chosen to throw stays chosen and raised when the window turns, on its new slot; the
// rest of the row lies on its slots.
TEST_F(TallLayoutTest, TheChosenDiscardStaysRaisedOnItsSlotWhenTheWindowTurns) {
    Start({1136, 640}, {SettingsKeys::ConfirmDiscardValue});
    Card* card = row()[5];
    f.TapAt(card->Object()->position.xy());
    ASSERT_EQ(m().DiscardChoice(), card);
    ASSERT_TRUE(f.UntilIdle());
    const float raise = card->Object()->position.y - m().Layout().Slot(Row::Player, 5, 8).y;
    ASSERT_GT(raise, 0.1f);
    for (Vec2i screen : {kPhone, Vec2i{1136, 640}, kPhone}) {
        f.driver.Resize(screen);
        f.Frames(1);
        ASSERT_TRUE(f.UntilIdle());
        f.Frames(2);
        EXPECT_EQ(m().DiscardChoice(), card);
        for (int i = 0; i < 8; ++i) {
            const Card* c = row()[static_cast<std::size_t>(i)];
            const Vec2 slot = m().Layout().Slot(Row::Player, i, 8);
            EXPECT_FLOAT_EQ(c->Object()->position.x, slot.x) << c->CardID;
            EXPECT_NEAR(c->Object()->position.y, slot.y + (c == card ? raise : 0.0f), 1e-4f)
                << c->CardID;
        }
    }
    f.TapAt(card->Object()->position.xy());
    EXPECT_EQ(m().Pile().back(), card);
}

// The window turning upright in the middle of the deal: both rows end on their tall slots, the
// player's cards face up and the computer's face down.
TEST_F(TallLayoutTest, TurningTheWindowDuringTheDealEndsWithBothRowsOnTheirSlots) {
    f.store.SetInt(SettingsKeys::TypeJoker, 0);
    f.driver.Resize({1136, 640});
    f.Open();
    ASSERT_TRUE(f.Until([&] {
        return m().State() == GameState::DealCards && !row().empty() && m().CheckAnimations();
    }));
    f.driver.Resize(kPhone);
    ASSERT_TRUE(f.UntilPlaying());
    ASSERT_TRUE(m().Layout().Tall());
    for (Row side : {Row::Player, Row::Rival}) {
        const CardList& hand =
            side == Row::Player ? m().PlayerHand().handPlayer : m().RivalHand().handPlayer;
        const int n = static_cast<int>(hand.size());
        for (int i = 0; i < n; ++i) {
            const Card* card = hand[static_cast<std::size_t>(i)];
            const Vec2 slot = m().Layout().Slot(side, i, n);
            EXPECT_FLOAT_EQ(card->Object()->position.x, slot.x) << card->CardID;
            EXPECT_FLOAT_EQ(card->Object()->position.y, slot.y) << card->CardID;
            EXPECT_EQ(card->ShownImage(), side == Row::Player ? card->frontCard : card->backCard)
                << card->CardID;
        }
    }
}

// The window turning while the round's summary shows moves the panel, its lines and the marks
// of the revealed hands with the rows; turned back, the summary is as it was.
TEST_F(TallLayoutTest, TurningTheWindowDuringTheRoundSummaryKeepsItOnItsPanel) {
    ASSERT_NO_FATAL_FAILURE(StartComputerKnock());
    ASSERT_TRUE(m().Press(TableButton::Continue));
    ASSERT_TRUE(f.Until([&] {
        return m().State() == GameState::RoundEnd && m().Shows(TableButton::Continue) &&
               !m().CheckAnimations();
    }));
    f.Frames(2);
    const GameObject* panel = m().ObjectOf(CardTable::TableObject::ScorePanel);
    ASSERT_TRUE(panel->visible);
    const std::string wide = f.driver.DumpObjects();

    f.driver.Resize(kPhone);
    f.Frames(1);
    ASSERT_TRUE(f.UntilIdle());
    f.Frames(2);
    ASSERT_TRUE(m().Layout().Tall());
    EXPECT_TRUE(panel->visible);
    const Box box = BoxOf(panel);
    EXPECT_TRUE(box.Inside(kPhone));
    for (int line = 0; line < RoundSummary::kLineCount; ++line) {
        const GameObject* label = m().Summary().LabelOf(static_cast<RoundSummary::Line>(line));
        if (label->visible) {
            const Vec2 at = scene().WorldToScreen(label->position.xy());
            EXPECT_TRUE(at.x > box.x0 && at.x < box.x1 && at.y > box.y0 && at.y < box.y1)
                << "line " << line;
        }
    }
    const CardList& rival = m().RivalHand().handPlayer;
    int marks = 0;
    for (const GameObject* circle : m().RivalMarks().Circles(0)) {
        if (circle->visible) {
            ++marks;
            EXPECT_NEAR(circle->position.y,
                        m().Layout().MarkY(Row::Rival, 0, static_cast<int>(rival.size())), 1e-4f);
        }
    }
    EXPECT_GT(marks, 0) << "the computer's melds stay marked";

    f.driver.Resize({1136, 640});
    f.Frames(1);
    ASSERT_TRUE(f.UntilIdle());
    f.Frames(2);
    EXPECT_EQ(f.driver.DumpObjects(), wide);
}

// The row reads left to right, line after line: the first four cards stand on the upper line.
TEST_F(TallLayoutTest, TheHumansRowWrapsIntoTwoLinesInHandOrder) {
    Start(kPhone);
    for (std::size_t i = 0; i < row().size(); ++i) {
        const Vec2 at = row()[i]->Object()->position.xy();
        const Vec2 slot = m().Layout().Slot(Row::Player, static_cast<int>(i), 8);
        EXPECT_FLOAT_EQ(at.x, slot.x);
        EXPECT_FLOAT_EQ(at.y, slot.y);
        if (i % 4 != 0) {
            EXPECT_GT(at.x, row()[i - 1]->Object()->position.x);
        }
        EXPECT_EQ(at.y, row()[i < 4 ? 0 : 4]->Object()->position.y);
    }
    EXPECT_GT(row()[0]->Object()->position.y, row()[4]->Object()->position.y);
    // The meld markers stand above the line of the card they mark.
    for (const GameObject* marker : m().Markers(CardTable::MeldMarker::Yellow)) {
        if (marker->visible) {
            const auto near = std::min_element(row().begin(), row().end(), [&](Card* a, Card* b) {
                return std::abs(a->Object()->position.x - marker->position.x) +
                           std::abs(a->Object()->position.y - marker->position.y) <
                       std::abs(b->Object()->position.x - marker->position.x) +
                           std::abs(b->Object()->position.y - marker->position.y);
            });
            EXPECT_GT(marker->position.y, (*near)->Object()->position.y + 0.93f);
        }
    }
}

// In the free order a card dragged from the lower line into the upper one takes its place there
// in reading order; let go over the row it stays in the hand, let go above it it is thrown.
TEST_F(TallLayoutTest, ADragReordersAcrossTheLinesAndAThrowNeedsTheCardAboveTheRow) {
    Start(kPhone, {SettingsKeys::FreeValue});
    ASSERT_TRUE(m().ManualOrder());
    Card* card = row()[5];
    const Vec2 from = card->Object()->position.xy();
    const Vec2 between{(row()[1]->Object()->position.x + row()[2]->Object()->position.x) / 2,
                       row()[1]->Object()->position.y};
    f.driver.PointerDown(from);
    f.Frames(1);
    ASSERT_EQ(m().TouchCard(), card);
    for (int i = 0; i < 6; ++i) {
        f.driver.PointerMove(between);
        f.Frames(1);
    }
    EXPECT_EQ(row()[2], card);
    f.driver.PointerUp(between);
    f.Frames(1);
    ASSERT_TRUE(f.UntilIdle());
    EXPECT_EQ(row().size(), 8u);
    EXPECT_FLOAT_EQ(card->Object()->position.y, m().Layout().Slot(Row::Player, 2, 8).y);
    EXPECT_FLOAT_EQ(card->Object()->position.x, m().Layout().Slot(Row::Player, 2, 8).x);

    const Vec2 pile = m().Pile().back()->Object()->position.xy();
    f.driver.PointerDown(card->Object()->position.xy());
    f.Frames(1);
    f.driver.PointerMove(pile);
    f.Frames(1);
    f.driver.PointerUp(pile);
    f.Frames(1);
    EXPECT_EQ(row().size(), 7u);
    EXPECT_EQ(m().Pile().back(), card);
}

// A card held in the free order while the window turns upright stays in the player's hand:
// it keeps following the pointer in the new layout, and let go over the row it takes its slot.
TEST_F(TallLayoutTest, TurningTheWindowWhileACardIsHeldKeepsItUnderThePointer) {
    Start({1136, 640}, {SettingsKeys::FreeValue});
    ASSERT_TRUE(m().ManualOrder());
    Card* card = row()[2];
    f.driver.PointerDown(card->Object()->position.xy());
    f.Frames(1);
    ASSERT_EQ(m().TouchCard(), card);
    f.driver.PointerMove(card->Object()->position.xy() + Vec2{0.2f, 0.3f});
    f.Frames(2);

    f.driver.Resize(kPhone);
    f.Frames(1);
    ASSERT_TRUE(m().Layout().Tall());
    // Over the upper line, between its second and third cards.
    const Vec2 over{
        (m().Layout().Slot(Row::Player, 1, 8).x + m().Layout().Slot(Row::Player, 2, 8).x) / 2,
        m().Layout().Slot(Row::Player, 1, 8).y + 0.2f};
    for (int i = 0; i < 20; ++i) {
        f.driver.PointerMove(over);
        f.Frames(1);
        ASSERT_EQ(m().TouchCard(), card) << "frame " << i;
        EXPECT_NEAR(card->Object()->position.x, over.x, 0.01f) << "frame " << i;
        EXPECT_NEAR(card->Object()->position.y, over.y, 0.01f) << "frame " << i;
    }
    f.driver.PointerUp(over);
    f.Frames(1);
    ASSERT_TRUE(f.UntilIdle());
    ASSERT_EQ(row().size(), 8u);
    const auto at = std::find(row().begin(), row().end(), card);
    ASSERT_NE(at, row().end());
    const Vec2 slot = m().Layout().Slot(Row::Player, static_cast<int>(at - row().begin()), 8);
    EXPECT_FLOAT_EQ(card->Object()->position.x, slot.x);
    EXPECT_FLOAT_EQ(card->Object()->position.y, slot.y);
    EXPECT_EQ(m().Pile().back()->CardID, "10E") << "nothing was thrown";
}

// The window turning upright and back mid-round lays the table out again each time without
// touching the round, and the wide table comes back exactly as it was.
TEST_F(TallLayoutTest, TurningTheWindowMidRoundKeepsTheRoundAndRestoresTheWideTable) {
    Start({1136, 640});
    ASSERT_FALSE(m().Layout().Tall());
    const std::string wide = f.driver.DumpObjects();
    const auto hand = MatchFixture::Ids(row());
    const auto rival = MatchFixture::Ids(m().RivalHand().handPlayer);
    const auto stock = MatchFixture::Ids(m().Stock());
    const auto pile = MatchFixture::Ids(m().Pile());

    f.driver.Resize(kPhone);
    f.Frames(1);
    ASSERT_TRUE(f.UntilIdle());
    EXPECT_TRUE(m().Layout().Tall());
    EXPECT_NE(f.driver.DumpObjects(), wide);
    for (std::size_t i = 0; i < row().size(); ++i) {
        EXPECT_FLOAT_EQ(row()[i]->Object()->position.y,
                        m().Layout().Slot(Row::Player, static_cast<int>(i), 8).y);
    }
    EXPECT_EQ(MatchFixture::Ids(row()), hand);
    EXPECT_EQ(MatchFixture::Ids(m().RivalHand().handPlayer), rival);
    EXPECT_EQ(MatchFixture::Ids(m().Stock()), stock);
    EXPECT_EQ(MatchFixture::Ids(m().Pile()), pile);
    EXPECT_EQ(m().State(), GameState::Playing);

    f.driver.Resize({1136, 640});
    f.Frames(1);
    ASSERT_TRUE(f.UntilIdle());
    EXPECT_FALSE(m().Layout().Tall());
    EXPECT_EQ(f.driver.DumpObjects(), wide);
    EXPECT_EQ(MatchFixture::Ids(row()), hand);
    // And the round goes on: the throw still works.
    Card* card = row()[3];
    f.TapAt(card->Object()->position.xy());
    EXPECT_EQ(m().Pile().back(), card);
}

// A tap on a card that cannot be laid off holds nothing: turning the window afterwards lays
// the whole row out, that card too.
TEST_F(TallLayoutTest, ARefusedLayOffLeavesNoCardOutOfTheNextLayout) {
    ASSERT_NO_FATAL_FAILURE(StartComputerKnock());
    ASSERT_TRUE(f.UntilIdle());
    Card* refused = f.CardById("12E");
    f.TapAt(refused->Object()->position.xy() + Vec2{0.3f, 0.0f});
    ASSERT_EQ(row().size(), 7u);

    f.driver.Resize(kPhone);
    f.Frames(1);
    ASSERT_TRUE(f.UntilIdle());
    ASSERT_TRUE(m().Layout().Tall());
    const int n = static_cast<int>(row().size());
    for (int i = 0; i < n; ++i) {
        const Vec2 slot = m().Layout().Slot(Row::Player, i, n);
        const Card* card = row()[static_cast<std::size_t>(i)];
        EXPECT_FLOAT_EQ(card->Object()->position.x, slot.x) << card->CardID;
        EXPECT_FLOAT_EQ(card->Object()->position.y, slot.y) << card->CardID;
    }
    // And it still lays off what fits.
    f.TapAt(f.CardById("8B")->Object()->position.xy());
    EXPECT_EQ(row().size(), 6u);
}

// The human's seat played through the pointer on an upright phone, to the round's end, the
// table's invariants checked every frame.
TEST_F(TallLayoutTest, ARoundPlaysToItsEndOnAnUprightPhone) {
    int errors = 0;
    Log::SetSink([&errors](LogLevel level, std::string_view) {
        errors += level >= LogLevel::Error ? 1 : 0;
    });
    f.store.SetFloat(SettingsKeys::Difficulty, 0.4f);
    f.driver.Resize(kPhone);
    f.Open();
    SeededRandom humanRandom(7);
    AutoPlayer human(*f.match, f.driver, 4, humanRandom);
    MatchAudit audit(*f.match);
    int scored = 0;
    f.match->OnRoundScored([&](const SceneController&) {
        audit.RoundScored();
        ++scored;
    });
    int frames = 0;
    while (scored == 0 && frames < 200000) {
        human.Act();
        f.Frames(1);
        ++frames;
        ASSERT_TRUE(m().Layout().Tall());
        ASSERT_EQ(audit.Check(), "") << "frame " << frames;
    }
    Log::SetSink({});
    EXPECT_EQ(scored, 1);
    EXPECT_GT(human.Taps(), 2) << "the human's seat played through the pointer";
    EXPECT_EQ(errors, 0);
    // The round's summary shows on its panel, inside the window, with the continue button clear.
    ASSERT_TRUE(f.Until([&] { return m().Shows(TableButton::Continue); }, 2000));
    const Box panel = BoxOf(m().ObjectOf(CardTable::TableObject::ScorePanel));
    EXPECT_TRUE(panel.Inside(kPhone));
    EXPECT_FALSE(panel.Overlaps(BoxOf(m().ButtonOf(TableButton::Continue))));
    ASSERT_TRUE(m().Press(TableButton::Continue));
    f.Frames(2);
    EXPECT_NE(m().State(), GameState::RoundEnd);
}

}  // namespace
