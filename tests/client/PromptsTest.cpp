#include "ClientHarness.h"

using GS = GameClient::GameState;
using TG = GameClient::TurnGame;
using Refusal = TablePrompts::Refusal;
using Step = TablePrompts::Step;

namespace {

// The non-dealer (this device) holds positions 0-6, the opponent 7-13, 14 is the first discard
// and the stock starts at 15.
const std::vector<std::string> kOrder = ClientHarness::Order({
    "1O", "2O", "3O", "5C", "8E", "10B", "12C",  // player
    "4B", "6B", "7E", "9O", "11C", "2E", "3C",   // opponent
    "12E",                                       // first discard
    "6O", "7C", "9B",                            // top of the stock
});

std::string TextOf(const GameObject* label) {
    return label->visible ? label->label->text : std::string();
}

// The prompts of the online table, in the language of the parameter; the opponent is "Rival".
class OnlinePromptsTest : public ::testing::TestWithParam<const char*> {
  protected:
    const TablePrompts& p() { return h.client->Prompts(); }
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
    EXPECT_EQ(TextOf(p().StepLabel()), texts().StepText(Step::Draw));
    h.TapCard(h.InHand("8E"));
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
    h.TapCard(h.InHand("10B"));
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
    h.TapCard(h.InHand("10B"));
    h.WaitIdle();
    ASSERT_EQ(h.client->Turn(), TG::MachinePlayer);
    h.Step(1.0f / 60.0f, 120);
    const int left = p().RivalSeconds();
    EXPECT_GE(left, 56);
    EXPECT_LE(left, 58);
    EXPECT_EQ(TextOf(p().TurnLabel()), texts().TurnText(false, "Rival", left + 1));

    // It takes the player's discard.
    h.SendText(NetworkTags::PickTableCard, "10B");
    h.Step();
    const Card* taken = GameClient::GetCardObjectInList("10B", h.client->RivalHand().handPlayer);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(TextOf(p().LastMoveLabel()), texts().TookText("Rival", *taken, true));
    h.SendText(NetworkTags::PlayCard, "4B");
    h.Step();
    h.WaitIdle();
    ASSERT_EQ(h.client->Turn(), TG::SinglePlayer);
    h.TapStock();
    h.WaitIdle();
    h.TapCard(h.InHand("12C"));
    h.WaitIdle();
    // Its next turn: the countdown starts again, and it draws from the stock.
    h.Step();
    EXPECT_GE(p().RivalSeconds(), 59);
    h.SendText(NetworkTags::PickDeckCard, h.client->Stock().front()->CardID);
    h.Step();
    EXPECT_EQ(TextOf(p().LastMoveLabel()), texts().DrewText("Rival"));
}

INSTANTIATE_TEST_SUITE_P(Languages, OnlinePromptsTest, ::testing::Values("en", "es"));

}  // namespace
