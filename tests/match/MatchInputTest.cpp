#include <gtest/gtest.h>

#include "frontend/HomePanel.h"
#include "match/MatchFixture.h"

namespace {

using GameState = SceneController::GameState;
using TurnGame = SceneController::TurnGame;

const std::vector<std::string> kHand = {"2O", "4C", "6E", "8B", "10O", "12C", "1E"};
const std::vector<std::string> kCpu = {"3O", "5C", "7E", "9B", "11O", "3C", "5E"};

class MatchInputTest : public ::testing::Test {
  protected:
    void Start(bool manual) {
        f.store.SetInt(SettingsKeys::TypeJoker, 0);
        f.store.SetInt(SettingsKeys::FreeValue, manual ? 1 : 0);
        f.Open();
        ASSERT_TRUE(f.UntilPlaying());
        f.Arrange(kHand, kCpu, {"10E"}, {"9C"});
    }
    SceneController& m() { return *f.match; }
    Vec2 At(int index) {
        return m().player.handPlayer[std::size_t(index)]->Object()->position.xy();
    }

    void Key(Key key) {
        f.driver.PressKey(key);
        f.Frames(2);
    }

    MatchFixture f;
};

TEST_F(MatchInputTest, WithSevenCardsATapOnTheHandDoesNothingAndOnThePileTakesItsTop) {
    Start(false);
    f.TapAt(At(3));
    EXPECT_EQ(m().player.handPlayer.size(), 7u);
    EXPECT_FALSE(m().CheckAnimations());
    f.TapAt(m().usedCardsTable.back()->Object()->position.xy());
    ASSERT_EQ(m().player.handPlayer.size(), 8u);
    EXPECT_TRUE(m().usedCardsTable.empty());
    ASSERT_EQ(m().cpu.cardsTakenByPlayer.size(), 1u);
    EXPECT_EQ(m().cpu.cardsTakenByPlayer[0]->CardID, "10E");
    // The hand is sorted again with the new card in its place (rank order).
    ASSERT_TRUE(f.UntilIdle());
    const auto ids = MatchFixture::Ids(m().player.handPlayer);
    EXPECT_EQ(ids, (std::vector<std::string>{"1E", "2O", "4C", "6E", "8B", "10O", "10E", "12C"}));
    EXPECT_NEAR(At(7).x, -2.97f + 0.984f * 7, 1e-3f);
    // With eight cards the piles take no tap.
    f.TapAt(m().cardsTable.front()->Object()->position.xy());
    EXPECT_EQ(m().player.handPlayer.size(), 8u);
}

TEST_F(MatchInputTest, ATapWhereTwoHandCardsOverlapDiscardsTheOneOnTop) {
    Start(false);
    f.TapAt(m().cardsTable.front()->Object()->position.xy());
    ASSERT_TRUE(f.UntilIdle());
    Card* left = m().player.handPlayer[2];
    Card* right = m().player.handPlayer[3];
    // Halfway between the two places both cards are under the pointer.
    const Vec2 overlap{(At(2).x + At(3).x) / 2.0f, At(2).y};
    ASSERT_TRUE(left->IntersectWith(overlap) && right->IntersectWith(overlap));
    f.TapAt(overlap);
    EXPECT_EQ(m().usedCardsTable.back(), right);
    EXPECT_TRUE(m().playerThrowcard);
    EXPECT_EQ(m().cardsThrowPlayer, 1);
    // Nothing more is taken while the discard is pending.
    f.TapAt(m().cardsTable.front()->Object()->position.xy());
    EXPECT_EQ(m().player.handPlayer.size(), 7u);
}

TEST_F(MatchInputTest, ThrowingBackATakenCardRemovesItFromTheComputersMemory) {
    Start(false);
    Card* top = m().usedCardsTable.back();
    f.TapAt(top->Object()->position.xy());
    ASSERT_TRUE(f.UntilIdle());
    ASSERT_EQ(m().cpu.cardsTakenByPlayer.size(), 1u);
    f.TapAt(top->Object()->position.xy() + Vec2{-0.4f, 0.0f});
    ASSERT_EQ(m().usedCardsTable.back(), top);
    ASSERT_TRUE(f.Until([&] { return m().turnGame == TurnGame::MachinePlayer; }));
    EXPECT_TRUE(m().cpu.cardsTakenByPlayer.empty());
}

TEST_F(MatchInputTest, KeyboardDrawsMovesTheHighlightAndDiscards) {
    Start(false);
    Key(Key::S);
    ASSERT_EQ(m().player.handPlayer.size(), 8u);
    ASSERT_TRUE(f.UntilIdle());
    EXPECT_FALSE(m().keyHighlight->visible);
    Key(Key::Right);  // first card
    Key(Key::Right);
    Key(Key::Right);
    Key(Key::Left);
    EXPECT_TRUE(m().keyHighlight->visible);
    Card* chosen = m().player.handPlayer[1];
    EXPECT_NEAR(m().keyHighlight->position.x, chosen->Object()->position.x, 1e-4f);
    Key(Key::Enter);
    EXPECT_EQ(m().usedCardsTable.back(), chosen);
    EXPECT_EQ(m().player.handPlayer.size(), 7u);
}

TEST_F(MatchInputTest, TheKeyboardsChosenCardStandsOutOfTheRow) {
    Start(false);
    const float row = -2.27f;
    auto y = [this](int i) { return m().player.handPlayer[std::size_t(i)]->Object()->position.y; };
    Key(Key::Right);
    Key(Key::Right);
    EXPECT_GT(y(1), row + 0.2f) << "the chosen card is raised";
    for (int i : {0, 2, 3, 4, 5, 6}) {
        EXPECT_NEAR(y(i), row, 1e-4f) << i;
    }
    Key(Key::Right);
    EXPECT_NEAR(y(1), row, 1e-4f) << "back in the row once another card is chosen";
    EXPECT_GT(y(2), row + 0.2f);
    // A tap still finds the raised card, and after a draw and a discard from the keyboard
    // every card of the hand stands in the row or raised as the chosen one.
    Key(Key::S);
    ASSERT_TRUE(f.UntilIdle());
    f.Frames(1);
    Key(Key::Enter);
    ASSERT_EQ(m().player.handPlayer.size(), 7u);
    ASSERT_TRUE(f.Until([&] {
        return m().turnGame == TurnGame::SinglePlayer && !m().CheckAnimations() &&
               m().player.handPlayer.size() == 7u && m().cardsThrowCpu == 1;
    }));
    f.Frames(1);
    // The chosen card was thrown: no card is chosen and none stands out.
    auto raisedCount = [&] {
        int raised = 0;
        for (int i = 0; i < 7; ++i) {
            raised += y(i) > row + 0.2f ? 1 : 0;
            EXPECT_TRUE(std::fabs(y(i) - row) < 1e-4f || std::fabs(y(i) - row - 0.3f) < 1e-4f) << i;
        }
        return raised;
    };
    EXPECT_FALSE(m().keyHighlight->visible);
    EXPECT_EQ(raisedCount(), 0);
    Key(Key::Right);
    EXPECT_EQ(raisedCount(), 1);
}

TEST_F(MatchInputTest, TheKeyboardHighlightFollowsItsCardThroughDrawsAndDiscards) {
    Start(false);
    // Rank order 1E 2O 4C 6E 8B 10O 12C: the sixth card is 10O.
    for (int i = 0; i < 6; ++i) {
        Key(Key::Right);
    }
    Card* chosen = f.CardById("10O");
    ASSERT_EQ(m().player.handPlayer[5], chosen);
    // The drawn 9C sorts in before it.
    Key(Key::S);
    ASSERT_TRUE(f.UntilIdle());
    f.Frames(1);
    ASSERT_EQ(m().player.handPlayer[6], chosen);
    EXPECT_NEAR(m().keyHighlight->position.x, chosen->Object()->position.x, 1e-4f);
    EXPECT_GT(chosen->Object()->position.y, -2.27f + 0.2f) << "the chosen card stands raised";
    // A card before it is thrown by a tap: it moves one place to the left.
    f.TapAt(At(1));
    ASSERT_EQ(m().usedCardsTable.back()->CardID, "2O");
    ASSERT_TRUE(f.Until([&] {
        return m().turnGame == TurnGame::SinglePlayer && m().cardsThrowCpu == 1 &&
               !m().CheckAnimations();
    }));
    f.Frames(1);
    ASSERT_EQ(m().player.handPlayer[5], chosen);
    // Another draw, then Space throws the card chosen at the start.
    Key(Key::S);
    ASSERT_EQ(m().player.handPlayer.size(), 8u);
    ASSERT_TRUE(f.UntilIdle());
    Key(Key::Space);
    EXPECT_EQ(m().usedCardsTable.back(), chosen);
    EXPECT_FALSE(m().keyHighlight->visible) << "the chosen card left the hand";
}

TEST_F(MatchInputTest, KeyboardTakesTheDiscardAndPressesTheCloseButton) {
    Start(false);
    Key(Key::D);
    ASSERT_EQ(m().player.handPlayer.size(), 8u);
    const auto ids = MatchFixture::Ids(m().player.handPlayer);
    EXPECT_NE(std::find(ids.begin(), ids.end(), "10E"), ids.end());
    EXPECT_TRUE(m().usedCardsTable.empty());
    // A knockable hand after both sides have discarded: K presses the knock button.
    ASSERT_TRUE(f.UntilIdle());
    f.Arrange({"1O", "2O", "3O", "4C", "4E", "4B", "3B", "12B"}, kCpu, {"10E"});
    m().cardsThrowPlayer = 1;
    m().cardsThrowCpu = 1;
    f.Frames(1);
    ASSERT_TRUE(m().knockButton->visible);
    Key(Key::M);  // not shown: nothing happens
    EXPECT_EQ(m().gameState, GameState::Playing);
    Key(Key::K);
    EXPECT_NE(m().gameState, GameState::Playing);
    EXPECT_EQ(m().closeGameType, SceneController::CloseGameType::knock);
}

TEST_F(MatchInputTest, ManualModeDragSwapsNeighboursAndDiscardsAboveTheMiddle) {
    Start(true);
    ASSERT_TRUE(m().sortByManual);
    ASSERT_TRUE(m().player.sortByManual);
    // A tap on the stock draws in the manual mode too.
    f.driver.PointerDown(m().cardsTable.front()->Object()->position.xy());
    f.Frames(1);
    f.driver.PointerUp(m().cardsTable.front()->Object()->position.xy());
    f.Frames(1);
    ASSERT_EQ(m().player.handPlayer.size(), 8u);
    ASSERT_TRUE(f.UntilIdle());

    Card* card = m().player.handPlayer[1];
    Card* next = m().player.handPlayer[2];
    const Vec2 start = At(1) + Vec2{-0.3f, 0.0f};
    f.driver.PointerDown(start);
    f.Frames(1);
    ASSERT_EQ(m().touchCard, card);
    // Dragged right past its neighbour: the two places change.
    f.driver.PointerMove({At(2).x + 0.1f, start.y});
    f.Frames(1);
    EXPECT_EQ(m().player.handPlayer[2], card);
    EXPECT_EQ(m().player.handPlayer[1], next);
    // The held card is drawn above its neighbours and the piles while it moves.
    for (const CardList* list : {&m().player.handPlayer, &m().usedCardsTable, &m().cardsTable}) {
        for (const Card* other : *list) {
            if (other != card) {
                EXPECT_GT(card->Object()->sortingOrder, other->Object()->sortingOrder)
                    << other->CardID;
            }
        }
    }
    // And back again.
    f.driver.PointerMove({At(1).x - 0.1f, start.y});
    f.Frames(1);
    EXPECT_EQ(m().player.handPlayer[1], card);
    // Let go low: the card stays in the hand and returns to its place.
    f.driver.PointerMove({start.x, -0.5f});
    f.Frames(1);
    f.driver.PointerUp({start.x, -0.5f});
    f.Frames(1);
    EXPECT_EQ(m().player.handPlayer.size(), 8u);
    EXPECT_EQ(m().touchCard, nullptr);
    ASSERT_TRUE(f.UntilIdle());
    EXPECT_NEAR(card->Object()->position.y, -2.27f, 1e-3f);

    // Let go above the middle line: discarded.
    f.driver.PointerDown(At(1) + Vec2{-0.3f, 0.0f});
    f.Frames(1);
    f.driver.PointerMove({0.0f, 0.2f});
    f.Frames(1);
    f.driver.PointerUp({0.0f, 0.2f});
    f.Frames(1);
    EXPECT_EQ(m().player.handPlayer.size(), 7u);
    EXPECT_EQ(m().usedCardsTable.back(), card);
}

class ManualReleaseDuringAnimationTest : public ::testing::TestWithParam<bool> {};

TEST_P(ManualReleaseDuringAnimationTest, LetsTheCardGoAndTheNextTapOnTheStockDraws) {
    const bool touch = GetParam();
    MatchFixture f;
    f.store.SetInt(SettingsKeys::TypeJoker, 0);
    f.store.SetInt(SettingsKeys::FreeValue, 1);
    f.Open();
    ASSERT_TRUE(f.UntilPlaying());
    SceneController& m = *f.match;
    f.Arrange(kHand, kCpu, {"10E"});
    auto at = [&m](int i) { return m.player.handPlayer[std::size_t(i)]->Object()->position.xy(); };
    auto press = [&](Vec2 p) {
        touch ? f.driver.TouchAt(p, TouchPhase::Began) : f.driver.PointerDown(p);
        f.Frames(1);
    };
    auto move = [&](Vec2 p) {
        touch ? f.driver.TouchAt(p, TouchPhase::Moved) : f.driver.PointerMove(p);
        f.Frames(1);
    };
    auto release = [&](Vec2 p) {
        touch ? f.driver.TouchAt(p, TouchPhase::Ended) : f.driver.PointerUp(p);
        f.Frames(1);
    };
    auto tapStock = [&] {
        const Vec2 stock = m.cardsTable.front()->Object()->position.xy();
        press(stock);
        release(stock);
    };
    // Draw, then discard by dragging a card up.
    tapStock();
    ASSERT_EQ(m.player.handPlayer.size(), 8u);
    ASSERT_TRUE(f.UntilIdle());
    press(at(0) + Vec2{-0.3f, 0.0f});
    move({0.0f, 0.3f});
    release({0.0f, 0.3f});
    ASSERT_EQ(m.player.handPlayer.size(), 7u);
    // The discard has landed; the turn passes in the next frame.
    ASSERT_TRUE(f.Until([&] { return !m.CheckAnimations(); }));
    ASSERT_TRUE(m.playerThrowcard);

    // The human grabs a card and lifts it while the computer starts its draw...
    Card* held = m.player.handPlayer[2];
    press(at(2) + Vec2{-0.3f, 0.0f});
    ASSERT_EQ(m.touchCard, held);
    const Vec2 lifted{held->Object()->position.x, 0.8f};
    move(lifted);
    ASSERT_TRUE(m.CheckAnimations()) << "the computer's draw is moving";
    ASSERT_NEAR(held->Object()->position.y, 0.8f, 1e-4f);
    // ...and lets go while its cards move: the release does nothing, the card goes back.
    release(lifted);
    EXPECT_EQ(m.touchCard, nullptr);
    EXPECT_EQ(m.player.handPlayer.size(), 7u);
    ASSERT_TRUE(f.Until([&] {
        return m.turnGame == TurnGame::SinglePlayer && m.cardsThrowCpu == 1 && !m.CheckAnimations();
    }));
    EXPECT_NEAR(held->Object()->position.y, -2.27f, 1e-3f);
    // The next tap on the stock draws.
    tapStock();
    EXPECT_EQ(m.player.handPlayer.size(), 8u);
}

INSTANTIATE_TEST_SUITE_P(Pointer, ManualReleaseDuringAnimationTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "touch" : "mouse"; });

TEST(MatchSettingsSceneTest, TheSceneReadsAndClampsTheStoredSettings) {
    MatchFixture f;
    f.store.SetInt(SettingsKeys::DeckSize, 52);
    f.store.SetInt(SettingsKeys::TypeJoker, 7);
    f.store.SetFloat(SettingsKeys::CloseValue, 3.7f);
    f.store.SetFloat(SettingsKeys::Difficulty, 0.35f);
    f.store.SetFloat(SettingsKeys::Velocity, 0.15f);
    f.store.SetInt(SettingsKeys::SixCardsValue, 5);
    f.store.SetInt(SettingsKeys::ColorValue, 0);
    f.Open();
    SceneController& m = *f.match;
    EXPECT_EQ(m.deck->_deck.size(), 50u) << "48 cards and two jokers";
    EXPECT_EQ(m.closeNumber, 3);
    EXPECT_EQ(m.player.CloseLimitNumber, 3);
    EXPECT_EQ(m.cpu.CloseLimitNumber, 3);
    EXPECT_EQ(m.player.SixCardsLimit, 1);
    EXPECT_EQ(m.cpu.selectedAI, SelectedAI::VeryHard);
    EXPECT_FLOAT_EQ(m.timeTransition, 1.0f);
    EXPECT_FALSE(m.colorPlayCards);
    EXPECT_EQ(m.knockButton->Label().text, "Knock");
    EXPECT_EQ(m.playerIcon->sprite->path, "Images/PlayerIconEn");
}

TEST(MatchSettingsSceneTest, MeldMarkersFollowTheHumansMelds) {
    MatchFixture f;
    f.store.SetInt(SettingsKeys::TypeJoker, 0);
    f.Open();
    ASSERT_TRUE(f.UntilPlaying());
    f.Arrange({"9B", "5E", "7O", "5C", "8O", "6O", "5O"}, kCpu, {"10E"});
    f.Frames(1);
    SceneController& m = *f.match;
    int yellow = 0, white = 0;
    for (int k = 0; k < 7; ++k) {
        yellow += m.yellowCircles[std::size_t(k)]->visible;
        white += m.whiteCircles[std::size_t(k)]->visible;
        EXPECT_FALSE(m.greenCircles[std::size_t(k)]->visible);
    }
    EXPECT_EQ(yellow, 3);
    EXPECT_EQ(white, 3);
    EXPECT_NEAR(m.yellowCircles[0]->position.y, -1.14f, 1e-5f);
    // The melds come first in the hand.
    EXPECT_EQ(m.player.handPlayer.back()->CardID, "9B");
}

}  // namespace

namespace {

TEST(MatchQuitDialogTest, TheTableTakesNoInputWhileTheQuitDialogShows) {
    MatchFixture f;
    f.Open();
    ASSERT_TRUE(f.UntilPlaying());
    ASSERT_NE(f.match->homePanel, nullptr);
    f.driver.PressKey(Key::Escape);
    f.Frames(2);
    ASSERT_TRUE(f.match->homePanel->IsShown());
    f.TapAt(f.match->cardsTable.front()->Object()->position.xy());
    f.driver.PressKey(Key::D);
    f.Frames(2);
    EXPECT_EQ(f.match->player.handPlayer.size(), 7u);
    f.driver.PressKey(Key::Escape);
    f.Frames(2);
    ASSERT_FALSE(f.match->homePanel->IsShown());
    f.TapAt(f.match->cardsTable.front()->Object()->position.xy());
    EXPECT_EQ(f.match->player.handPlayer.size(), 8u);
}

}  // namespace

namespace {

TEST(MatchTouchTest, ManualModeTouchDragDiscardsAndLaysOff) {
    MatchFixture f;
    f.store.SetInt(SettingsKeys::TypeJoker, 0);
    f.store.SetInt(SettingsKeys::FreeValue, 1);
    f.store.SetFloat(SettingsKeys::Difficulty, 0.1f);
    f.Open();
    ASSERT_TRUE(f.UntilPlaying());
    SceneController& m = *f.match;
    f.Arrange({"8B", "1O", "5O", "9O", "11C", "3E", "12E", "6C"},
              {"5B", "6B", "7B", "2O", "2C", "2E", "3C"}, {"10E"});
    auto drag = [&](Card* card, Vec2 to) {
        const Vec2 from = card->Object()->position.xy() + Vec2{-0.3f, 0.0f};
        f.driver.TouchAt(from, TouchPhase::Began);
        f.Frames(1);
        f.driver.TouchAt(to, TouchPhase::Moved);
        f.Frames(1);
        f.driver.TouchAt(to, TouchPhase::Ended);
        f.Frames(1);
    };
    // Lowered again: stays. Raised above the middle: discarded.
    Card* six = f.CardById("6C");
    drag(six, {0.5f, -0.6f});
    EXPECT_EQ(m.player.handPlayer.size(), 8u);
    ASSERT_TRUE(f.UntilIdle());
    drag(six, {0.5f, 0.4f});
    EXPECT_EQ(m.usedCardsTable.back(), six);
    EXPECT_EQ(m.player.handPlayer.size(), 7u);

    // The computer knocks at its turn; a raised 8B goes onto its run of bastos.
    ASSERT_TRUE(f.Until([&] { return m.turnGame == TurnGame::MachinePlayer; }));
    m.cardsThrowCpu = 1;
    ASSERT_TRUE(f.Until([&] {
        return m.gameState == GameState::LayOff && m.continueButton->visible &&
               !m.CheckAnimations();
    }));
    drag(f.CardById("8B"), {0.0f, 0.5f});
    const auto cpuIds = MatchFixture::Ids(m.cpu.handPlayer);
    EXPECT_NE(std::find(cpuIds.begin(), cpuIds.end(), "8B"), cpuIds.end());
}

}  // namespace
