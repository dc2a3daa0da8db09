// What follows a close, against a scripted server that speaks the server's extensions.
#include "ClientHarness.h"

using GS = GameClient::GameState;
using TG = GameClient::TurnGame;

namespace {

using Ids = std::vector<std::string>;

// The close is over and the round scored, in one go.
void SendRoundEnd(ClientHarness& h, int type, bool mine, int own, int other, int ownTotal,
                  int otherTotal, const Ids& rivalHand) {
    // The order matters: the lay-off is finished first, then the score arrives. Both are queued
    // without a step, so the caller has to call Step before checking anything.
    h.SendTag(NetworkTags::FinishLayoffCard);
    h.SendRoundEnd(type, mine, own, other, ownTotal, otherTotal, rivalHand);
}

bool FaceUp(const Card* card) {
    return card->Object()->sprite == card->frontCard;
}

// Takes a copy, so hands can be compared as sets of cards whatever order the client holds them in.
Ids Sorted(Ids v) {
    std::sort(v.begin(), v.end());
    return v;
}

class CloseFlowTest : public ::testing::Test {
  protected:
    void PlayerTurn(const std::string& discard) { h.PlayerTurn(discard); }
    void OpponentTurn() { h.OpponentTurn(); }
    // Compares whole messages, tag and fields together, so one missing or extra byte counts as not
    // sent.
    bool Sent(NetworkTags tag, const std::vector<std::uint8_t>& bytes) const {
        for (const auto& m : h.server.WithTag(tag)) {
            if (m == bytes) {
                return true;
            }
        }
        return false;
    }

    // GoogleTest builds a new fixture for each test, so each starts with a fresh client, server
    // and store. The language is the default "en", which the expected texts rely on.
    ClientHarness h;
};

// This device does not deal: it holds 0-6 and moves first.
const Ids kKnockHand = {"1O", "2O", "3O", "5C", "5E", "5B", "2C"};  // deadwood 2
const Ids kRival = {"4B", "6B", "7E", "4O", "11C", "2E", "3C"};

}  // namespace

TEST_F(CloseFlowTest, PlayerKnocksTheOpponentLaysOffAndTheNextRoundIsDealt) {
    // Cards 0-6 are this device's hand, 7-13 the opponent's, and 12E leaves the stock before play.
    // The draws are then 12O here, 7C by the opponent and 9B here.
    Ids front = kKnockHand;
    front.insert(front.end(), kRival.begin(), kRival.end());
    front.insert(front.end(), {"12E", "12O", "7C", "9B", "8C"});
    h.StartMatch(false, ClientHarness::Order(front));
    PlayerTurn("12O");
    OpponentTurn();  // 7C
    // With 9B the hand has eight cards. Throwing it leaves 1O 2O 3O, the three fives and a lone
    // 2C, so the deadwood is 2 and the knock button can show.
    h.TapStock();    // 9B
    h.WaitIdle();
    h.Step();
    ASSERT_TRUE(h.driver.IsVisible("knockButton"));
    ASSERT_TRUE(h.driver.Click("knockButton"));
    h.Step();
    // The request is the tag 15 (0x0F) and the type 0, each as four bytes with the lowest first.
    // It names no card, because the server chooses the close card.
    EXPECT_TRUE(Sent(NetworkTags::Close, {0x0F, 0, 0, 0, 0, 0, 0, 0}));
    // The client stays in its discard state until the server confirms the close.
    EXPECT_EQ(h.client->State(), GS::DiscardCard);
    EXPECT_EQ(h.driver.TextOf("alertMsg"), "Knock");
    EXPECT_FALSE(h.driver.IsVisible("knockButton"));
    // The server lays the close card it chose and sends the hand in its order.
    const Ids closerHand = {"2C", "5B", "5E", "5C", "3O", "2O", "1O"};
    // The hand comes back in reverse order on purpose: the client must accept the same cards in
    // another order.
    h.SendClose(0, true, "9B", closerHand);
    h.Step();
    EXPECT_EQ(h.client->Pile().back()->CardID, "9B");
    EXPECT_EQ(Sorted(h.Ids(h.client->PlayerHand().handPlayer)), Sorted(closerHand));
    EXPECT_EQ(h.server.Count(NetworkTags::FinishClose), 0);
    // FinishClose is held back for a while: it is absent one frame after the close and present
    // after 61 more, a little over one second.
    h.Step(ClientHarness::kDt, 61);
    EXPECT_TRUE(Sent(NetworkTags::FinishClose, {0x10, 0, 0, 0}));
    EXPECT_EQ(h.client->State(), GS::WaitingServer);
    h.WaitIdle();
    EXPECT_FALSE(FaceUp(h.client->Pile().back()));

    // The opponent lays 4O off on the run of oros.
    h.SendText(NetworkTags::LayoffCard, "4O");
    // The card leaves the opponent's seven and joins the closer's hand, next to 1O 2O 3O.
    h.Step();
    EXPECT_NE(h.InHand("4O"), nullptr);
    EXPECT_EQ(h.client->RivalHand().handPlayer.size(), 6u);
    EXPECT_EQ(h.server.Count(NetworkTags::ErrorMatch), 0);

    // Read after the lay-off, so the list has the six cards left and agrees with the client's
    // table.
    const Ids rivalAtEnd = h.Ids(h.client->RivalHand().handPlayer);
    SendRoundEnd(h, 0, true, 2, 38, 2, 38, rivalAtEnd);
    h.Step();
    EXPECT_EQ(h.client->State(), GS::RoundEnd);
    // The client shows the points it is sent, so these labels repeat the numbers of the message
    // above.
    EXPECT_EQ(h.driver.TextOf("roundPointsLabel"), "YOU : 2       Rival : 38");
    EXPECT_TRUE(h.driver.IsVisible("scorePanel"));
    EXPECT_EQ(h.driver.TextOf("playerPointsLabel"), "2");
    EXPECT_EQ(h.driver.TextOf("cpuPointsLabel"), "38");
    // The score panel is up at once, but the opponent's cards are checked face up, and the
    // continue button visible, only after the movement ends.
    h.WaitIdle();
    h.Step();
    for (const Card* card : h.client->RivalHand().handPlayer) {
        EXPECT_TRUE(FaceUp(card)) << card->CardID;
    }
    ASSERT_TRUE(h.driver.IsVisible("continueButton"));
    h.driver.Click("continueButton");
    h.Step();
    // The answer to a round's end is the tag alone. The client then clears its table and waits for
    // the next setup.
    EXPECT_TRUE(Sent(NetworkTags::RoundEnd, {0x11, 0, 0, 0}));
    EXPECT_EQ(h.client->State(), GS::WaitingServer);
    EXPECT_FALSE(h.driver.IsVisible("scorePanel"));
    EXPECT_TRUE(h.client->PlayerHand().handPlayer.empty());

    // Round 2: this device deals now; the totals carry over and no coin is tossed.
    const Ids order = ClientHarness::Order({"6O", "6C", "6E"});
    h.SendGameSetup(true, order, 258, "Rival", 2, 2, 38);
    h.Step();
    // Either state will do, as the first frame may already have gone on to the deal.
    EXPECT_TRUE(h.client->State() == GS::Shuffling || h.client->State() == GS::DealCards);
    EXPECT_FALSE(h.driver.IsVisible("coin"));
    EXPECT_EQ(h.driver.TextOf("cpuPointsLabel"), "38");
    ASSERT_TRUE(h.StepUntil([&] { return h.client->State() == GS::Playing; }));
    EXPECT_EQ(h.client->Turn(), TG::MachinePlayer);
    // Now this device deals, so cards 0-6 belong to the opponent: 6O, 6C, 6E and the next four in
    // build order.
    EXPECT_EQ(Sorted(h.Ids(h.client->RivalHand().handPlayer)),
              Sorted(Ids(order.begin(), order.begin() + 7)));
    EXPECT_EQ(h.client->PlayerHand().totalPoints, 2);
    EXPECT_EQ(h.client->RivalHand().totalPoints, 38);
}

TEST_F(CloseFlowTest, OpponentKnocksAndThePlayerLaysOff) {
    // The opponent deals and knocks on its second turn: 4B 5B 6B, 7E 7C 7O, 2E.
    const Ids mine = {"3B", "1O", "9E", "11E", "12C", "5C", "8O"};
    // Only 3B can be laid off from the hand above: it goes before 4B 5B 6B. The sevens lack just
    // 7B, and 2E belongs to no meld.
    const Ids rival = {"4B", "5B", "6B", "7E", "7C", "7O", "2E"};
    Ids front = mine;
    front.insert(front.end(), rival.begin(), rival.end());
    front.insert(front.end(), {"12E", "12O", "1C", "9B", "3E"});
    h.StartMatch(false, ClientHarness::Order(front));
    PlayerTurn("12O");
    OpponentTurn();  // 1C
    PlayerTurn("9B");
    // The opponent must draw before it knocks. With 3E it holds eight cards, and the close then
    // names 3E and the seven that stay.
    h.SendText(NetworkTags::PickDeckCard, "3E");
    h.Step();
    h.SendClose(0, false, "3E", rival);
    h.Step();
    EXPECT_EQ(h.client->State(), GS::LayOff);
    EXPECT_EQ(h.client->Closer(), TG::MachinePlayer);
    EXPECT_EQ(h.driver.TextOf("alertMsg"), "Knock");
    EXPECT_EQ(h.client->Pile().back()->CardID, "3E");
    h.WaitIdle();
    h.Step();
    // The close card is turned down while the knocker's hand is turned up, since the player needs
    // to see the melds to lay off on them.
    EXPECT_FALSE(FaceUp(h.client->Pile().back()));
    for (const Card* card : h.client->RivalHand().handPlayer) {
        EXPECT_TRUE(FaceUp(card)) << card->CardID;
    }
    ASSERT_TRUE(h.driver.IsVisible("continueButton"));
    EXPECT_TRUE(h.driver.IsVisible("countdownLabel"));

    // 1O fits no meld of the opponent; 3B extends the run of bastos.
    h.TapCard(h.InHand("1O"));
    h.WaitIdle();
    // The client checks the fit itself, so a card that extends no meld sends nothing.
    EXPECT_EQ(h.server.Count(NetworkTags::LayoffCard), 0);
    h.TapCard(h.InHand("3B"));
    // Tag 12 (0x0C), then the text: the length field holds 3 for two characters, and 0x33 0x42 are
    // "3" and "B".
    EXPECT_TRUE(Sent(NetworkTags::LayoffCard, {0x0C, 0, 0, 0, 0x03, 0, 0x33, 0x42}));
    // The card moves over at once, without an answer from the server: the opponent's seven become
    // eight.
    EXPECT_EQ(h.InHand("3B"), nullptr);
    EXPECT_EQ(h.client->RivalHand().handPlayer.size(), 8u);
    h.WaitIdle();
    h.Step();
    h.driver.Click("continueButton");
    h.Step();
    EXPECT_TRUE(Sent(NetworkTags::FinishLayoffCard, {0x0D, 0, 0, 0}));
    EXPECT_EQ(h.client->State(), GS::WaitingServer);

    // The round ends the match: the knock's points put this player over 100.
    SendRoundEnd(h, 0, false, 95, 2, 105, 2, h.Ids(h.client->RivalHand().handPlayer));
    h.SendEndMatch(false, 0, 105, 2);
    h.Step();
    // Both messages are already in, yet the round's score stays up first. The match result waits
    // for the continue button.
    EXPECT_EQ(h.client->State(), GS::RoundEnd);
    h.WaitIdle();
    h.Step();
    ASSERT_TRUE(h.driver.IsVisible("continueButton"));
    h.driver.Click("continueButton");
    EXPECT_EQ(h.client->State(), GS::GameOver);
    EXPECT_EQ(h.driver.TextOf("localizedStringWin"), "YOU LOST");
    EXPECT_EQ(h.driver.TextOf("netStatusText"), "Player : 105       Rival : 2");
    EXPECT_EQ(h.client->OnlineLosses(), 1);
    EXPECT_EQ(h.store.GetInt(SettingsKeys::PlayerLosesOnline, 0), 1);
    // The default of -1 shows that the wins were really written as 0 and are not just missing.
    EXPECT_EQ(h.store.GetInt(SettingsKeys::PlayerWinsOnline, -1), 0);
    EXPECT_EQ(h.store.UnsavedWriteCount(), 0);
    EXPECT_EQ(h.client->RivalMatchesWon(), 1);
    // No answer goes out after the last round, because no further deal follows.
    EXPECT_EQ(h.server.Count(NetworkTags::RoundEnd), 0);
}

TEST_F(CloseFlowTest, MenosDiezWithSevenCardsTurnsTheTopDiscardDown) {
    // The run 1C 2C 3C and the four fives use all seven cards, so nothing is left over.
    const Ids mine = {"1C", "2C", "3C", "5O", "5C", "5E", "5B"};
    const Ids rival = {"4B", "6B", "7E", "4O", "11C", "2E", "9O"};
    Ids front = mine;
    front.insert(front.end(), rival.begin(), rival.end());
    front.insert(front.end(), {"12E", "12B", "7C", "9B"});
    h.StartMatch(false, ClientHarness::Order(front));
    PlayerTurn("12B");
    OpponentTurn();  // 7C
    h.Step();
    // The player has not drawn yet. This close is offered with seven cards, while the knock button
    // stays hidden.
    ASSERT_EQ(h.client->PlayerHand().handPlayer.size(), 7u);
    ASSERT_TRUE(h.driver.IsVisible("menosDiezButton"));
    EXPECT_FALSE(h.driver.IsVisible("knockButton"));
    h.driver.Click("menosDiezButton");
    h.Step();
    EXPECT_TRUE(Sent(NetworkTags::Close, {0x0F, 0, 0, 0, 0x01, 0, 0, 0}));
    EXPECT_EQ(h.driver.TextOf("alertMsg"), "-10");
    // The card is empty because nothing is thrown. The pile keeps 7C, the opponent's last discard,
    // on top, and that card is turned down to mark the close.
    h.SendClose(1, true, "", mine);
    h.Step();
    EXPECT_EQ(h.client->Pile().back()->CardID, "7C");
    EXPECT_EQ(h.server.Count(NetworkTags::ErrorMatch), 0);
    h.WaitIdle();
    EXPECT_FALSE(FaceUp(h.client->Pile().back()));
    EXPECT_EQ(h.client->State(), GS::WaitingServer);
    SendRoundEnd(h, 1, true, -10, 46, -10, 46, h.Ids(h.client->RivalHand().handPlayer));
    h.Step();
    EXPECT_EQ(h.driver.TextOf("roundPointsLabel"), "YOU : -10       Rival : 46");
}

TEST_F(CloseFlowTest, OpponentTolvenaNeedsNoLayOff) {
    // Seven cards of one suit in sequence, which the client reports as runcolor for close type 2.
    const Ids rival = {"1E", "2E", "3E", "4E", "5E", "6E", "7E"};
    Ids front = {"1O", "9C", "11B", "3B", "6C", "10B", "4C"};
    front.insert(front.end(), rival.begin(), rival.end());
    front.insert(front.end(), {"12E", "12B", "12O", "9B"});
    h.StartMatch(false, ClientHarness::Order(front));
    PlayerTurn("12B");
    OpponentTurn();  // 12O
    PlayerTurn("9B");
    h.SendClose(2, false, "", rival);
    h.Step();
    EXPECT_EQ(h.driver.TextOf("alertMsg"), "Tolvená");
    // The client goes straight to waiting and skips the LayOff state that follows the opponent's
    // knock.
    EXPECT_EQ(h.client->State(), GS::WaitingServer);
    EXPECT_EQ(h.client->CloseKind(), GameClient::CloseGameType::runcolor);
    h.WaitIdle();
    h.Step();
    EXPECT_FALSE(h.driver.IsVisible("continueButton"));
    // Taps on the hand do nothing while the server scores.
    h.TapCard(h.client->PlayerHand().handPlayer.front());
    h.Step();
    EXPECT_EQ(h.server.Count(NetworkTags::LayoffCard), 0);
    SendRoundEnd(h, 2, false, 101, 0, 101, 0, rival);
    h.SendEndMatch(false, 0, 101, 0);
    h.Step();
    h.WaitIdle();
    h.Step();
    h.driver.Click("continueButton");
    EXPECT_EQ(h.client->State(), GS::GameOver);
    EXPECT_EQ(h.client->Winner(), TG::MachinePlayer);
}

TEST_F(CloseFlowTest, CloseThatDoesNotFitTheTableIsReported) {
    struct Case {
        const char* what;
        int type;
        bool mine;
        std::string card;
        Ids hand;
    };
    // Each case breaks one thing. The first hand has 1O where the opponent holds 3C. The second
    // names 1O, which is in this device's hand. The third has this device close with 4B, a card of
    // the opponent. The fourth uses type 3, beyond the 0 to 2 the other tests send.
    const Case cases[] = {
        {"closer's hand differs", 0, false, "7C", {"4B", "6B", "7E", "4O", "11C", "2E", "1O"}},
        {"close card not held", 0, false, "1O", kRival},
        {"own close with a card not held", 0, true, "4B", kKnockHand},
        {"unknown close type", 3, false, "", kRival},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new harness for each case, so an earlier error or a changed table cannot affect the
        // next count.
        ClientHarness local;
        Ids front = kKnockHand;
        front.insert(front.end(), kRival.begin(), kRival.end());
        front.insert(front.end(), {"12E", "12O", "7C", "9B"});
        local.StartMatch(false, ClientHarness::Order(front));
        local.TapStock();
        local.WaitIdle();
        local.TapCard(local.InHand("12O"));
        local.WaitIdle();
        // The opponent draws 7C and so holds the eight cards a knock needs, which leaves the
        // case's own mistake as the reason to refuse.
        local.SendText(NetworkTags::PickDeckCard, "7C");
        local.Step();
        if (c.mine) {
            // Back to this device's turn with eight cards.
            local.SendText(NetworkTags::PlayCard, "7C");
            local.Step();
            local.WaitIdle();
            local.TapStock();
            local.WaitIdle();
        }
        // Taken just before the close: a refused close must report one error and leave the pile as
        // it was.
        const Ids pile = local.Ids(local.client->Pile());
        local.SendClose(c.type, c.mine, c.card, c.hand);
        local.Step();
        EXPECT_EQ(local.server.Count(NetworkTags::ErrorMatch), 1);
        EXPECT_EQ(local.client->State(), GS::WaitingServer);
        EXPECT_EQ(local.Ids(local.client->Pile()), pile);
    }
}

TEST_F(CloseFlowTest, ServerTimeOutEndsTheMatchAsALoss) {
    h.StartMatch(false, ClientHarness::Order());
    // The match ends in the middle of play, with no close or round score before it. Reason 1 gives
    // the expired text in place of the points.
    h.SendEndMatch(false, 1, 0, 0);
    h.Step();
    EXPECT_EQ(h.client->State(), GS::GameOver);
    EXPECT_EQ(h.client->Winner(), TG::MachinePlayer);
    EXPECT_EQ(h.driver.TextOf("netStatusText"), "Time expired.");
    EXPECT_EQ(h.driver.TextOf("localizedStringWin"), "YOU LOST");
    // A late move of the ended match changes nothing and is not answered.
    h.SendText(NetworkTags::PlayCard, "1O");
    h.Step();
    EXPECT_EQ(h.client->State(), GS::GameOver);
    EXPECT_EQ(h.server.Count(NetworkTags::ErrorMatch), 0);
}

TEST_F(CloseFlowTest, LayOffEndsByItselfWhenItsTimeRunsOut) {
    const Ids mine = {"3B", "1O", "9E", "11E", "12C", "5C", "8O"};
    const Ids rival = {"4B", "5B", "6B", "7E", "7C", "7O", "2E"};
    Ids front = mine;
    front.insert(front.end(), rival.begin(), rival.end());
    front.insert(front.end(), {"12E", "12O", "1C", "9B", "3E"});
    h.StartMatch(false, ClientHarness::Order(front));
    PlayerTurn("12O");
    OpponentTurn();  // 1C
    PlayerTurn("9B");
    h.SendText(NetworkTags::PickDeckCard, "3E");
    // Unlike the test above, the draw and the close arrive in the same frame, so the client has to
    // handle them in order.
    h.SendClose(0, false, "3E", rival);
    h.Step();
    ASSERT_EQ(h.client->State(), GS::LayOff);
    // 119 frames of 0.5 s make 59.5 s, when the label already shows 0 but nothing is sent. Two
    // more frames pass 60 s, and the client ends the lay-off as if continue had been pressed.
    h.Step(0.5f, 119);
    EXPECT_EQ(h.server.Count(NetworkTags::FinishLayoffCard), 0);
    EXPECT_EQ(h.driver.TextOf("countdownLabel"), "0");
    h.Step(0.5f, 2);
    EXPECT_TRUE(Sent(NetworkTags::FinishLayoffCard, {0x0D, 0, 0, 0}));
    EXPECT_EQ(h.client->State(), GS::WaitingServer);
    EXPECT_FALSE(h.driver.IsVisible("continueButton"));
    // Running out of time here only ends the lay-off; it is not reported to the server as a
    // time-out.
    EXPECT_EQ(h.server.Count(NetworkTags::TimeExceeded), 0);
}
