/*
 * Plays short scripted matches on the online table and checks the prompts shown to the player:
 * whose turn it is, the step due, why a move was refused and what the opponent last did. Moves
 * come from taps and keys or from messages sent as the server; after a frame is stepped, each
 * label is compared with the text that a separately built TablePrompts gives for the same
 * language. The suite runs once in English and once in Spanish.
 */
#include "ClientHarness.h"

using GS = GameClient::GameState;
using TG = GameClient::TurnGame;
using Refusal = TablePrompts::Refusal;
using Step = TablePrompts::Step;

namespace {

// This device receives: its hand, then the opponent's, then the first discard.
const std::vector<std::string> kOrder = ClientHarness::Order({
    "1C", "3E", "5O", "7B", "9C", "11E", "12O",  // player
    "2B", "4C", "6E", "8O", "10C", "12B", "1E",  // opponent
    "5E",                                        // first discard
});

// A hidden label reads as an empty string, so comparing with "" checks that a prompt is gone,
// whatever text the label may still hold.
std::string TextOf(const GameObject* label) {
    return label->visible ? label->label->text : std::string();
}

// The prompts of the online table, in the language of the parameter; the opponent is "Rival".
class OnlinePromptsTest : public ::testing::TestWithParam<const char*> {
  protected:
    const TablePrompts& p() { return h.client->Prompts(); }
    // Built from the test's own language parameter instead of taken from the client, so a client
    // that picked the wrong language fails the comparison.
    TablePrompts texts() const { return TablePrompts(GetParam()); }
    void Key(::Key key) {
        h.driver.PressKey(key);
        h.Step();
    }

    ClientHarness h{GetParam()};
};

TEST_P(OnlinePromptsTest, TheStepsOfTheTurnAndTheRefusedMoves) {
    h.StartMatch(false, kOrder);
    h.Step();
    EXPECT_EQ(TextOf(p().TurnLabel()), texts().TurnText(true, "Rival", -1));
    EXPECT_EQ(p().TurnLabel()->label->size, 26.0f) << "a short line keeps its size";
    EXPECT_EQ(TextOf(p().StepLabel()), texts().StepText(Step::Draw));
    // Nothing has been drawn yet, so throwing a card is refused and the label must say to draw
    // first.
    h.TapCard(h.InHand("3E"));
    h.Step();
    EXPECT_EQ(TextOf(p().RefusalLabel()), texts().RefusalText(Refusal::DrawFirst));
    Key(Key::M);
    EXPECT_EQ(TextOf(p().RefusalLabel()), texts().RefusalText(Refusal::MenosDiezNotAllowed));
    Key(Key::T);
    EXPECT_EQ(TextOf(p().RefusalLabel()), texts().RefusalText(Refusal::RunColorNotAllowed));
    EXPECT_EQ(h.client->State(), GS::Playing);
    EXPECT_EQ(h.server.received.size(), 0u) << "nothing refused reaches the server";

    h.TapStock();
    h.WaitIdle();
    h.Step();
    EXPECT_EQ(TextOf(p().StepLabel()), texts().StepText(Step::Throw));
    h.TapPile();
    h.Step();
    EXPECT_EQ(TextOf(p().RefusalLabel()), texts().RefusalText(Refusal::AlreadyDrawn));
    h.WaitIdle();
    h.TapCard(h.InHand("9C"));
    h.WaitIdle();
    h.TapStock();
    h.Step();
    EXPECT_EQ(TextOf(p().RefusalLabel()), texts().RefusalText(Refusal::NotYourTurn));
    EXPECT_EQ(TextOf(p().StepLabel()), "");
}

TEST_P(OnlinePromptsTest, TheOpponentsTurnCountsDownAndItsMovesAreNamed) {
    h.StartMatch(false, kOrder);
    h.TapStock();
    h.WaitIdle();
    h.TapCard(h.InHand("9C"));
    h.WaitIdle();
    ASSERT_EQ(h.client->Turn(), TG::MachinePlayer);
    // 120 frames of 1/60 s are two seconds, which takes a turn of about 60 s down to 58; the lower
    // bound of 56 leaves room for the frames WaitIdle used.
    h.Step(1.0f / 60.0f, 120);
    const int left = p().RivalSeconds();
    EXPECT_GE(left, 56);
    EXPECT_LE(left, 58);
    // The expected text is built with one second more than RivalSeconds gives: with 57 there, the
    // label must read as 58.
    EXPECT_EQ(TextOf(p().TurnLabel()), texts().TurnText(false, "Rival", left + 1));

    // It takes the player's discard.
    h.SendText(NetworkTags::PickTableCard, "9C");
    h.Step();
    const Card* taken = GameClient::GetCardObjectInList("9C", h.client->RivalHand().handPlayer);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(TextOf(p().LastMoveLabel()), texts().TookText("Rival", *taken, true));
    h.SendText(NetworkTags::PlayCard, "2B");
    h.Step();
    h.WaitIdle();
    ASSERT_EQ(h.client->Turn(), TG::SinglePlayer);
    h.TapStock();
    h.WaitIdle();
    h.TapCard(h.InHand("11E"));
    h.WaitIdle();
    // Its next turn: the countdown starts again, and it draws from the stock.
    h.Step();
    EXPECT_GE(p().RivalSeconds(), 59);
    h.SendText(NetworkTags::PickDeckCard, h.client->Stock().front()->CardID);
    h.Step();
    EXPECT_EQ(TextOf(p().LastMoveLabel()), texts().DrewText("Rival"));
}

TEST_P(OnlinePromptsTest, ALongNameIsDrawnSmallerToStayInItsBand) {
    const std::string name = "Maximiliano Fernández de la Peña y Villanueva";
    h.SendGameSetup(true, kOrder, 258, name);
    ASSERT_TRUE(h.StepUntil(
        [this] { return h.client->State() == GS::Playing && !h.client->CheckAnimations(); }));
    h.Step();
    const GameObject* line = p().TurnLabel();
    // The label may go on with a countdown, so only its beginning is compared: rfind with position
    // 0 finds the text at the very start or not at all.
    ASSERT_EQ(TextOf(line).rfind(texts().TurnText(false, name, -1), 0), 0u);
    EXPECT_LT(line->label->size, 26.0f);
    EXPECT_LE(h.client->GetScene()->MeasureText(line->label->text, line->label->size).x,
              TablePrompts::kMaxLineWidth + 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Languages, OnlinePromptsTest, ::testing::Values("en", "es"));

}  // namespace
