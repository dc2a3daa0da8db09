#include <gtest/gtest.h>

#include "match/MatchFixture.h"

namespace {

using GameState = SceneController::GameState;
using TurnGame = SceneController::TurnGame;
using Refusal = TablePrompts::Refusal;

std::string TextOf(const GameObject* label) {
    return label->visible ? label->label->text : std::string();
}

// The prompts on the table against the computer, in the language of the parameter.
class MatchPromptsTest : public ::testing::TestWithParam<const char*> {
  protected:
    void Open(float difficulty = 0.0f) {
        f.store.SetString(SettingsKeys::Lang, GetParam());
        f.store.SetInt(SettingsKeys::TypeJoker, 2);
        f.store.SetFloat(SettingsKeys::Difficulty, difficulty);
        f.Open();
        ASSERT_TRUE(f.UntilPlaying());
    }
    SceneController& m() { return *f.match; }
    const TablePrompts& p() { return f.match->Prompts(); }
    // What the texts unit says for this language.
    TablePrompts texts() const { return TablePrompts(GetParam()); }
    void Key(::Key key) {
        f.driver.PressKey(key);
        f.Frames(1);
    }
    // The computer to move, the human having discarded once.
    void ComputerMoves() {
        TableScript::SetTurn(m(), TurnGame::MachinePlayer);
        TableScript::SetDiscards(m(), 1, m().RivalDiscards());
    }
    void UntilHumansTurn() {
        ASSERT_TRUE(
            f.Until([&] { return m().Turn() == TurnGame::SinglePlayer && !m().DiscardPending(); }));
    }
    void HumansTurn(const std::vector<std::string>& human) {
        f.Arrange(human, {"1O", "3C", "5E", "7B", "9O", "11C", "12E"}, {"10E"}, {"6B"});
        TableScript::SetTurn(m(), TurnGame::SinglePlayer);
        f.Frames(1);
    }
    MatchFixture f;
};

TEST_P(MatchPromptsTest, TheStepOfTheHumansTurnAndWhoseTurnItIs) {
    Open();
    HumansTurn({"2O", "4O", "6O", "8O", "10O", "12O", "2C"});
    EXPECT_EQ(TextOf(p().TurnLabel()), texts().TurnText(true, "CPU", -1));
    EXPECT_EQ(TextOf(p().StepLabel()), texts().StepText(TablePrompts::Step::Draw));
    f.TapAt(m().Stock().front()->Object()->position.xy());
    ASSERT_TRUE(f.UntilIdle());
    f.Frames(1);
    EXPECT_EQ(TextOf(p().StepLabel()), texts().StepText(TablePrompts::Step::Throw));
    f.TapAt(f.CardById("2C")->Object()->position.xy());
    // From the discard on it is the computer's turn: no step for the human.
    EXPECT_EQ(TextOf(p().TurnLabel()), texts().TurnText(false, "CPU", -1));
    EXPECT_EQ(TextOf(p().StepLabel()), "");
}

TEST_P(MatchPromptsTest, EachRefusedMoveSaysWhyAndTheReasonFades) {
    Open();
    HumansTurn({"2O", "4O", "6O", "8O", "10O", "12O", "2C"});
    // A card before drawing.
    f.TapAt(f.CardById("2C")->Object()->position.xy());
    EXPECT_EQ(m().PlayerHand().handPlayer.size(), 7u);
    EXPECT_EQ(TextOf(p().RefusalLabel()), texts().RefusalText(Refusal::DrawFirst));
    // The close keys with no close offered.
    const std::pair<::Key, Refusal> keys[] = {{Key::K, Refusal::KnockNotAllowed},
                                              {Key::M, Refusal::MenosDiezNotAllowed},
                                              {Key::T, Refusal::RunColorNotAllowed}};
    for (auto [key, refusal] : keys) {
        Key(key);
        EXPECT_EQ(m().State(), GameState::Playing);
        EXPECT_EQ(TextOf(p().RefusalLabel()), texts().RefusalText(refusal));
    }
    // A second draw.
    Key(Key::S);
    ASSERT_EQ(m().PlayerHand().handPlayer.size(), 8u);
    ASSERT_TRUE(f.UntilIdle());
    Key(Key::D);
    EXPECT_EQ(m().PlayerHand().handPlayer.size(), 8u);
    EXPECT_EQ(TextOf(p().RefusalLabel()), texts().RefusalText(Refusal::AlreadyDrawn));
    // The reason fades out and goes.
    const float before = p().RefusalLabel()->label->color.a;
    f.Frames(static_cast<int>((TablePrompts::kRefusalSeconds - 0.3f) * 60));
    ASSERT_TRUE(p().RefusalLabel()->visible);
    EXPECT_LT(p().RefusalLabel()->label->color.a, before);
    f.Frames(30);
    EXPECT_FALSE(p().RefusalLabel()->visible);
    // A tap on the stock while the computer is to move.
    TableScript::SetTurn(m(), TurnGame::MachinePlayer);
    TableScript::SetState(m(), GameState::Playing);
    m().HandleInputDeck();
    EXPECT_EQ(p().Refused(), texts().RefusalText(Refusal::NotYourTurn));
}

TEST_P(MatchPromptsTest, ACardThatFitsNoMeldOfTheComputersKnockIsRefused) {
    f.store.SetInt(SettingsKeys::TypeJoker, 0);
    f.store.SetString(SettingsKeys::Lang, GetParam());
    f.store.SetFloat(SettingsKeys::Difficulty, 0.1f);
    f.Open();
    ASSERT_TRUE(f.UntilPlaying());
    f.Arrange({"8B", "1O", "5O", "9O", "11C", "3E", "12E"},
              {"5B", "6B", "7B", "2O", "2C", "2E", "3C"}, {"10E"});
    TableScript::SetDiscards(m(), 1, 1);
    TableScript::SetTurn(m(), TurnGame::MachinePlayer);
    f.Frames(1);
    ASSERT_EQ(m().State(), GameState::LayOff);
    ASSERT_TRUE(f.Until([&] { return m().Shows(CardTable::TableButton::Continue); }));
    f.Frames(1);
    EXPECT_EQ(TextOf(p().StepLabel()), texts().StepText(TablePrompts::Step::LayOff));
    f.TapAt(f.CardById("12E")->Object()->position.xy() + Vec2{0.3f, 0.0f});
    EXPECT_EQ(m().PlayerHand().handPlayer.size(), 7u);
    EXPECT_EQ(TextOf(p().RefusalLabel()), texts().RefusalText(Refusal::CannotLayOff));
    f.TapAt(f.CardById("8B")->Object()->position.xy() + Vec2{-0.4f, 0.0f});
    EXPECT_EQ(m().PlayerHand().handPlayer.size(), 6u);
}

TEST_P(MatchPromptsTest, TheLastMoveNamesTheComputersDrawAndItsTake) {
    Open();
    // Nothing it wants on the pile: it draws from the stock.
    f.Arrange({"2O", "4O", "6O", "8O", "10O", "12O", "2C"},
              {"1O", "3C", "5E", "7B", "9O", "11C", "12E"}, {"1J"}, {"6B"});
    TableScript::SetTurn(m(), TurnGame::MachinePlayer);
    ASSERT_TRUE(f.Until([&] { return m().RivalHand().handPlayer.size() == 8u; }));
    EXPECT_EQ(p().LastMove(), texts().DrewText("CPU"));
    UntilHumansTurn();
    f.Frames(1);
    EXPECT_EQ(TextOf(p().LastMoveLabel()), texts().DrewText("CPU"));

    // The human throws a joker that melds for it: it takes the human's card.
    Card* joker = f.CardById("2J");
    f.Arrange({"2O", "4O", "6O", "8O", "10O", "12O", "2C", "2J"},
              {"5O", "5C", "3E", "7B", "9O", "11C", "12E"}, {"10E"});
    TableScript::SetDiscards(m(), 0, 1);
    TableScript::SetTurn(m(), TurnGame::SinglePlayer);
    f.Frames(1);
    f.TapAt(joker->Object()->position.xy());
    ASSERT_EQ(m().Pile().back(), joker);
    ASSERT_TRUE(f.Until([&] { return m().Turn() == TurnGame::MachinePlayer; }));
    UntilHumansTurn();
    EXPECT_EQ(p().LastMove(), texts().TookText("CPU", *joker, true));

    // A joker it did not get from the human: "the", not "your".
    f.Arrange({"2O", "4O", "6O", "8O", "10O", "12O", "2C"},
              {"5O", "5C", "3E", "7B", "9O", "11C", "12E"}, {"1J"}, {"6B"});
    ComputerMoves();
    UntilHumansTurn();
    EXPECT_EQ(p().LastMove(), texts().TookText("CPU", *f.CardById("1J"), false));
}

// With the hold (a person playing), the computer rests after its draw before it discards, and a
// taken card stays face up meanwhile; at the fastest card speed the rest lasts 0.6 s or more.
TEST_P(MatchPromptsTest, WithTheHoldTheComputersDrawRestsBeforeItGoesOn) {
    f.store.SetFloat(SettingsKeys::Velocity, 1.0f);
    Open();
    m().SetMoveHold(true);
    EXPECT_GE(m().MoveHoldSeconds(), 0.6f);
    Card* joker = f.CardById("1J");
    f.Arrange({"2O", "4O", "6O", "8O", "10O", "12O", "2C"},
              {"5O", "5C", "3E", "7B", "9O", "11C", "12E"}, {"1J"}, {"6B"});
    ComputerMoves();
    ASSERT_TRUE(f.Until([&] { return m().Pile().back() != joker; }));
    const auto& row = m().RivalHand().handPlayer;
    ASSERT_NE(std::find(row.begin(), row.end(), joker), row.end()) << "the computer took it";
    int frames = 0;
    bool faceUpThroughout = true;
    while (m().Turn() == TurnGame::MachinePlayer && frames < 600) {
        f.Frames(1);
        ++frames;
        if (m().Turn() == TurnGame::MachinePlayer && !joker->IsAnimate() &&
            frames < static_cast<int>(m().MoveHoldSeconds() * 60) - 2) {
            faceUpThroughout &= joker->ShownImage() == joker->frontCard;
        }
    }
    EXPECT_GE(frames, static_cast<int>(m().MoveHoldSeconds() * 60) - 1);
    EXPECT_TRUE(faceUpThroughout);
    ASSERT_TRUE(f.UntilIdle());
    EXPECT_EQ(joker->ShownImage(), joker->backCard) << "turned down once the rest is over";

    // Without it the turn passes as soon as the cards have arrived.
    m().SetMoveHold(false);
    f.Arrange({"2O", "4O", "6O", "8O", "10O", "12O", "2C"},
              {"5O", "5C", "3E", "7B", "9O", "11C", "12E"}, {"1J"}, {"6B"});
    ComputerMoves();
    ASSERT_TRUE(f.Until([&] { return m().Pile().back() != joker; }));
    int quick = 0;
    while (m().Turn() == TurnGame::MachinePlayer && quick < 600) {
        f.Frames(1);
        ++quick;
    }
    EXPECT_LT(quick, frames);
}

INSTANTIATE_TEST_SUITE_P(Languages, MatchPromptsTest, ::testing::Values("en", "es"));

}  // namespace
