/*
 * Plays a two-player card game against a test harness that stands in for the server, the opponent
 * and the player's taps and keys. A fixed deck order makes each draw predictable, so the tests can
 * name the cards they expect. Messages given to SendText or SendTexts are handled once Step runs a
 * frame, and WaitIdle lets the cards come to rest before the next tap. The tests then compare
 * three things: the messages the server received, the client's piles and hands, and its turn and
 * game state. They cover moves of both sides, refused moves, the reshuffle round trip, the close
 * buttons and the keyboard.
 */
#include "ClientHarness.h"
#include "frontend/HomePanel.h"

using GS = GameClient::GameState;
using TG = GameClient::TurnGame;

namespace {

// The non-dealer (this device) holds positions 0-6, the opponent 7-13, 14 is the first discard
// and the stock starts at 15.
const std::vector<std::string> kOrder = ClientHarness::Order({
    "1O", "2O", "3O", "5C", "8E", "10B", "12C",  // player
    "4B", "6B", "7E", "9O", "11C", "2E", "3C",   // opponent
    "12E",                                       // first discard
    "6O", "7C", "9B",                            // top of the stock
});

// Holds one harness and the turn helpers. GoogleTest builds a new fixture object for each test, so
// no piles, messages or turns carry over between tests.
class TableTest : public ::testing::Test {
  protected:
    // The player draws from the stock and discards `discard`; nothing moves afterwards.
    void PlayerTurn(const std::string& discard) {
        // The draw has to come first: a tap on a card of a seven-card hand does nothing. The card
        // named may be one already held or the one just drawn.
        h.TapStock();
        h.WaitIdle();
        h.TapCard(h.InHand(discard));
        h.WaitIdle();
    }
    // The opponent draws the top of the stock and discards `discard`.
    void OpponentTurn(const std::string& discard) {
        // The message must name the card now at the front of the stock, so the ID is read here and
        // not written into the tests. Each message gets its own frame; the discard is valid only
        // once the draw has made the hand eight cards.
        h.SendText(NetworkTags::PickDeckCard, h.client->cardsTable.front()->CardID);
        h.Step();
        h.SendText(NetworkTags::PlayCard, discard);
        h.Step();
        h.WaitIdle();
    }

    // Both sides draw and throw the card they drew until the stock is empty; then it is this
    // player's turn to draw.
    void EmptyTheStock() {
        // Each side throws what it drew, so both hands end as they began. With three cards left,
        // the player draws the first, the opponent the second and the player the third.
        while (!h.client->cardsTable.empty()) {
            ASSERT_EQ(h.client->turnGame, TG::SinglePlayer);
            const std::string drawn = h.client->cardsTable.front()->CardID;
            PlayerTurn(drawn);
            if (h.client->cardsTable.empty()) {
                // The player drew the last card, so the opponent has no stock to draw from. It
                // takes the card just thrown and throws it back, which returns the turn to the
                // player with the stock empty and the pile unchanged.
                h.SendText(NetworkTags::PickTableCard, drawn);
                h.Step();
                h.SendText(NetworkTags::PlayCard, drawn);
                h.Step();
                h.WaitIdle();
                break;
            }
            OpponentTurn(h.client->cardsTable.front()->CardID);
        }
        // A failed ASSERT here returns from this helper only; the calling test would go on. The
        // extra frame below runs before the callers look at the reshuffle button.
        ASSERT_EQ(h.client->turnGame, TG::SinglePlayer);
        h.Step();
    }
    // The keys go down together in one frame.
    void PressKeys(std::initializer_list<Key> keys) {
        for (Key key : keys) {
            h.driver.PressKey(key);
        }
        h.Step();
    }

    ClientHarness h;
};

}  // namespace

// Follows one full turn of this device. The draw reports 6O, the front of the stock, and takes the
// hand from 7 to 8 cards; the discard puts 10B on the pile, counts one throw and passes the turn.
TEST_F(TableTest, PlayerMovesAreAppliedAndSent) {
    h.StartMatch(false, kOrder);
    ASSERT_EQ(h.client->turnGame, TG::SinglePlayer);
    h.TapStock();
    EXPECT_EQ(h.server.LastText(NetworkTags::PickDeckCard), "6O");
    EXPECT_EQ(h.client->player.handPlayer.size(), 8u);
    h.WaitIdle();
    // With eight cards, the piles do nothing.
    h.TapStock();
    // The counts below stay at one stock draw and no take from the pile, so the refused taps are
    // not sent either.
    h.TapPile();
    h.Step();
    EXPECT_EQ(h.server.Count(NetworkTags::PickDeckCard), 1);
    EXPECT_EQ(h.server.Count(NetworkTags::PickTableCard), 0);
    h.WaitIdle();
    h.TapCard(h.InHand("10B"));
    h.Step();
    EXPECT_EQ(h.server.LastText(NetworkTags::PlayCard), "10B");
    EXPECT_EQ(h.client->usedCardsTable.back()->CardID, "10B");
    EXPECT_EQ(h.client->cardsThrowPlayer, 1);
    EXPECT_EQ(h.client->turnGame, TG::MachinePlayer);
    h.WaitIdle();
    // On the opponent's turn the piles do nothing either.
    h.TapStock();
    h.Step();
    EXPECT_EQ(h.server.Count(NetworkTags::PickDeckCard), 1);
}

// It is the player's turn, but no card has been drawn yet. A discard needs eight cards, so the
// hand, the pile and the server's list of messages stay as they were.
TEST_F(TableTest, TapOnASevenCardHandDoesNothing) {
    h.StartMatch(false, kOrder);
    h.TapCard(h.InHand("8E"));
    h.Step();
    EXPECT_EQ(h.client->player.handPlayer.size(), 7u);
    EXPECT_EQ(h.client->usedCardsTable.size(), 1u);
    EXPECT_EQ(h.server.received.size(), 0u);
}

// The pile holds only 12E at the start, so taking it leaves the pile empty. The card joins the
// hand and is also recorded in the cpu's list of cards the player took.
TEST_F(TableTest, TakingTheDiscardSendsItAndRemembersIt) {
    h.StartMatch(false, kOrder);
    h.TapPile();
    EXPECT_EQ(h.server.LastText(NetworkTags::PickTableCard), "12E");
    EXPECT_TRUE(h.client->usedCardsTable.empty());
    ASSERT_EQ(h.client->cpu.cardsTakenByPlayer.size(), 1u);
    EXPECT_EQ(h.client->cpu.cardsTakenByPlayer[0]->CardID, "12E");
    EXPECT_NE(h.InHand("12E"), nullptr);
}

// Each case sends moves that are accepted, then one that is refused. The refusal must write the
// expected log line, send one ErrorMatch, leave stock, pile and rival hand unchanged and put the
// client in WaitingServer.
TEST_F(TableTest, OpponentMovesAreCheckedAgainstTheTable) {
    struct Case {
        const char* what;
        std::vector<std::pair<NetworkTags, std::string>> moves;  // the last one is refused
        const char* log;
    };
    // By the time these moves arrive the player has drawn 6O and thrown 10B: the stock begins 7C,
    // 9B, the pile is 12E, 10B and the opponent holds seven cards. The card-not-held case draws 7C
    // first, since with seven cards the hand size would be refused before the card is looked up.
    const Case cases[] = {
        {"discard with seven cards",
         {{NetworkTags::PlayCard, "4B"}},
         "No tiene el límite para desechar de 8 cartas"},
        {"discard of a card not held",
         {{NetworkTags::PickDeckCard, "7C"}, {NetworkTags::PlayCard, "1O"}},
         "Carta del rival no encontrada"},
        {"draw of a card on the discard pile",
         {{NetworkTags::PickDeckCard, "10B"}},
         "Carta del rival no encontrada"},
        {"second draw",
         {{NetworkTags::PickDeckCard, "7C"}, {NetworkTags::PickDeckCard, "9B"}},
         "No tiene el límite para desechar de 7 cartas"},
        {"take of a card not on the pile",
         {{NetworkTags::PickTableCard, "9B"}},
         "Carta del rival no encontrada"},
        {"unknown card", {{NetworkTags::PickDeckCard, "13O"}}, "Carta del rival no encontrada"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClientHarness local;
        local.StartMatch(false, kOrder);
        local.TapStock();
        local.WaitIdle();
        local.TapCard(local.InHand("10B"));
        local.WaitIdle();
        // Stops one short of the end: with two moves only index 0 is sent here, with a single move
        // none.
        for (std::size_t i = 0; i + 1 < c.moves.size(); ++i) {
            local.SendText(c.moves[i].first, c.moves[i].second);
            local.Step();
        }
        // The snapshots and the log capture start after the accepted moves, so the comparisons
        // below concern the refused move alone.
        const auto stock = local.Ids(local.client->cardsTable);
        const auto pile = local.Ids(local.client->usedCardsTable);
        const auto rival = local.Ids(local.client->cpu.handPlayer);
        LogCapture log;
        local.SendText(c.moves.back().first, c.moves.back().second);
        local.Step();
        EXPECT_TRUE(log.Has(c.log));
        EXPECT_EQ(local.server.Count(NetworkTags::ErrorMatch), 1);
        EXPECT_EQ(local.client->gameState, GS::WaitingServer);
        EXPECT_EQ(local.Ids(local.client->cardsTable), stock);
        EXPECT_EQ(local.Ids(local.client->usedCardsTable), pile);
        EXPECT_EQ(local.Ids(local.client->cpu.handPlayer), rival);
        // The server answers the report; the match is abandoned.
        local.SendInt(NetworkTags::ErrorMatch, 0);
        local.Step();
        EXPECT_EQ(local.client->gameState, GS::ErrorMatch);
        EXPECT_EQ(local.driver.TextOf("netStatusText"), "Error match.");
    }
}

// The draw alone leaves the turn with the opponent, who then has 7 + 1 = 8 cards. Only the discard
// counts a throw and gives the turn back.
TEST_F(TableTest, OpponentTurnIsAppliedAndHandsTheTurnBack) {
    h.StartMatch(false, kOrder);
    PlayerTurn("10B");
    h.SendText(NetworkTags::PickDeckCard, "7C");
    h.Step();
    EXPECT_EQ(h.client->cpu.handPlayer.size(), 8u);
    EXPECT_EQ(h.client->cardsTable.front()->CardID, "9B");
    EXPECT_EQ(h.client->turnGame, TG::MachinePlayer);
    h.SendText(NetworkTags::PlayCard, "7C");
    h.Step();
    EXPECT_EQ(h.client->usedCardsTable.back()->CardID, "7C");
    EXPECT_EQ(h.client->cardsThrowCpu, 1);
    EXPECT_EQ(h.client->turnGame, TG::SinglePlayer);
    h.WaitIdle();
    // The opponent's discard lies face up on the pile.
    EXPECT_EQ(h.client->usedCardsTable.back()->Object()->sprite,
              h.client->usedCardsTable.back()->frontCard);
    EXPECT_EQ(h.server.Count(NetworkTags::ErrorMatch), 0);
}

// The pile is listed from bottom to top, so 12E lies under 10B. The client looks the card up by
// its ID, and 10B stays behind as the only card.
TEST_F(TableTest, PickTableCardTakesTheNamedCardEvenBelowTheTop) {
    h.StartMatch(false, kOrder);
    PlayerTurn("10B");
    ASSERT_EQ(h.Ids(h.client->usedCardsTable), (std::vector<std::string>{"12E", "10B"}));
    h.SendText(NetworkTags::PickTableCard, "12E");
    h.Step();
    EXPECT_EQ(h.Ids(h.client->usedCardsTable), (std::vector<std::string>{"10B"}));
    EXPECT_NE(GameClient::GetCardObjectInList("12E", h.client->cpu.handPlayer), nullptr);
    EXPECT_EQ(h.server.Count(NetworkTags::ErrorMatch), 0);
    h.WaitIdle();
    // It turns face down in the opponent's hand.
    Card* taken = GameClient::GetCardObjectInList("12E", h.client->cpu.handPlayer);
    EXPECT_EQ(taken->Object()->sprite, taken->backCard);
}

// IsKnock is true straight after the deal, yet the button stays hidden until each side has thrown
// a card. Both turns throw the card just drawn, 12O and 7C, so the hand that may knock is not
// changed on the way.
TEST_F(TableTest, CloseButtonWaitsForBothDiscards) {
    // A hand that may knock at once: 1O 2O 3O, 5C 5E 5B, and 2C (deadwood 2).
    const auto order =
        ClientHarness::Order({"1O", "2O", "3O", "5C", "5E", "5B", "2C", "4B", "6B", "7E", "9O",
                              "11C", "2E", "3C", "12E", "12O", "7C", "9B", "8C"});
    h.StartMatch(false, order);
    ASSERT_TRUE(h.client->player.IsKnock);
    h.Step();
    EXPECT_FALSE(h.driver.IsVisible("knockButton"));
    PlayerTurn("12O");
    OpponentTurn("7C");
    h.Step();
    ASSERT_EQ(h.client->turnGame, TG::SinglePlayer);
    EXPECT_TRUE(h.driver.IsVisible("knockButton"));
    EXPECT_FALSE(h.driver.IsVisible("menosDiezButton"));
    EXPECT_FALSE(h.driver.IsVisible("runColorButton"));
}

TEST_F(TableTest, OpponentMovesDuringTheDealWaitForTheTable) {
    // This device deals: the opponent moves first and may do so before the deal here is over.
    h.SendGameSetup(true, kOrder);
    ASSERT_TRUE(h.StepUntil([&] { return h.client->gameState == GS::DealCards; }));
    h.SendText(NetworkTags::PickDeckCard, "6O");
    h.SendText(NetworkTags::PlayCard, "1O");
    h.Step();
    // The player's hand is still empty, so the two messages arrived before the cards were dealt.
    // They must be kept and applied in order later, not refused: the opponent ends with 7 + 1 - 1
    // = 7 cards.
    EXPECT_TRUE(h.client->player.handPlayer.empty());
    ASSERT_TRUE(h.StepUntil([&] { return h.client->gameState == GS::Playing; }));
    EXPECT_EQ(h.server.Count(NetworkTags::ErrorMatch), 0);
    EXPECT_EQ(h.client->usedCardsTable.back()->CardID, "1O");
    EXPECT_EQ(h.client->cardsThrowCpu, 1);
    EXPECT_EQ(h.client->turnGame, TG::SinglePlayer);
    EXPECT_EQ(h.client->cpu.handPlayer.size(), 7u);
}

// Covers the whole exchange: the click sends the pile and blocks input, and the server's answer
// refills the stock and resumes play. The client does not shuffle by itself; it takes over the
// order it is sent.
TEST_F(TableTest, ReshuffleGoesThroughTheServer) {
    h.StartMatch(false, kOrder);
    EmptyTheStock();
    ASSERT_TRUE(h.driver.IsVisible("shuffleDiscardedCardsButton"));
    const auto pile = h.Ids(h.client->usedCardsTable);
    h.driver.Click("shuffleDiscardedCardsButton");
    h.Step();
    EXPECT_EQ(h.client->gameState, GS::WaitingServer);
    const auto sent = h.server.WithTag(NetworkTags::ShuffleDiscardedCards);
    ASSERT_EQ(sent.size(), 1u);
    NetDataReader reader(sent[0]);
    // Skips the message tag; the card IDs follow it, in pile order from bottom to top.
    reader.GetInt();
    EXPECT_EQ(reader.GetStringArray(), pile);
    // Input waits for the answer.
    h.TapPile();
    EXPECT_EQ(h.server.Count(NetworkTags::PickTableCard), 0);

    // The server keeps the first card on the pile and sends the rest as the new stock.
    std::vector<std::string> stock(pile.rbegin(), pile.rend() - 1);
    h.SendTexts(NetworkTags::ShuffleDiscardedCards, stock);
    h.Step();
    EXPECT_EQ(h.client->gameState, GS::Playing);
    EXPECT_EQ(h.Ids(h.client->cardsTable), stock);
    EXPECT_EQ(h.Ids(h.client->usedCardsTable), std::vector<std::string>{pile.front()});
    h.WaitIdle();
    // These cards lay face up on the pile, so they must have turned over by the time the table is
    // idle.
    for (const Card* card : h.client->cardsTable) {
        EXPECT_EQ(card->Object()->sprite, card->backCard) << card->CardID;
    }
    h.TapStock();
    EXPECT_EQ(h.server.LastText(NetworkTags::PickDeckCard), stock.front());
}

// Sends two answers this device did not ask for. The first finds cards in the stock and is refused
// whole; the second finds it empty and is applied as far as its cards are on the pile.
TEST_F(TableTest, ReshuffleAnswers) {
    h.StartMatch(false, kOrder);
    PlayerTurn("10B");
    OpponentTurn("4B");
    PlayerTurn("8E");
    OpponentTurn("6B");
    ASSERT_EQ(h.Ids(h.client->usedCardsTable),
              (std::vector<std::string>{"12E", "10B", "4B", "8E", "6B"}));
    {
        // An answer while the stock still holds cards.
        const auto stock = h.Ids(h.client->cardsTable);
        // The inner block ends this capture before the second one starts, so each check reads its
        // own log.
        LogCapture log;
        h.SendTexts(NetworkTags::ShuffleDiscardedCards, {"10B", "4B"});
        h.Step();
        EXPECT_TRUE(log.Has("Desincronización de cartas"));
        EXPECT_EQ(h.server.Count(NetworkTags::ErrorMatch), 1);
        EXPECT_EQ(h.Ids(h.client->cardsTable), stock);
    }
    // Three of the five named, one of them unknown to the pile: two stay on the pile.
    h.client->cardsTable.clear();
    LogCapture log;
    // 1O is in the player's hand, so it is logged and skipped. The other three enter the stock in
    // the order of the message, and 10B and 4B keep their order on the pile.
    h.SendTexts(NetworkTags::ShuffleDiscardedCards, {"8E", "1O", "12E", "6B"});
    h.Step();
    EXPECT_TRUE(log.Has("Error en las cartas al barajar usadas"));
    EXPECT_EQ(h.Ids(h.client->cardsTable), (std::vector<std::string>{"8E", "12E", "6B"}));
    EXPECT_EQ(h.Ids(h.client->usedCardsTable), (std::vector<std::string>{"10B", "4B"}));
}

// Here the client asked for the reshuffle itself. The answer names 1O, which is not on the pile,
// so an error is reported and the client must not return to play as it does after a good answer.
TEST_F(TableTest, AFaultyReshuffleAnswerKeepsTheAskerWaiting) {
    h.StartMatch(false, kOrder);
    PlayerTurn("10B");
    OpponentTurn("4B");
    h.client->cardsTable.clear();
    h.client->SendShuffleDiscardCards();
    ASSERT_EQ(h.client->gameState, GS::WaitingServer);
    h.SendTexts(NetworkTags::ShuffleDiscardedCards, {"10B", "1O"});
    h.Step();
    EXPECT_EQ(h.server.Count(NetworkTags::ErrorMatch), 1);
    // The error was reported: the table waits for the server's answer to it.
    EXPECT_EQ(h.client->gameState, GS::WaitingServer);
    // PlayerTurn has already sent one draw, so the check compares with the count so far and not
    // with zero.
    const int draws = h.server.Count(NetworkTags::PickDeckCard);
    h.TapStock();
    EXPECT_EQ(h.server.Count(NetworkTags::PickDeckCard), draws);
}

TEST(TableWireTest, ShuffleWithAnEmptyPileWritesTheCountZero) {
    ClientHarness h;
    h.StartMatch(false, kOrder);
    // Takes the only card on the pile, so the request that follows has no cards to list.
    h.TapPile();
    h.WaitIdle();
    h.client->SendShuffleDiscardCards();
    h.Step();
    const auto sent = h.server.WithTag(NetworkTags::ShuffleDiscardedCards);
    ASSERT_EQ(sent.size(), 1u);
    // The tag comes first, as in the reshuffle test where the reader skips it with GetInt. After
    // it stands just the zero count, with no strings.
    EXPECT_EQ(sent[0], (std::vector<std::uint8_t>{0x0E, 0, 0, 0, 0, 0}));
}

TEST_F(TableTest, QuitDialogHoldsTheTablesInput) {
    h.StartMatch(false, kOrder);
    h.driver.PressKey(Key::Escape);
    // Runs two frames, so that the key is handled and the dialog is shown before the stock is
    // tapped.
    h.Step(ClientHarness::kDt, 2);
    ASSERT_NE(h.client->homePanel, nullptr);
    ASSERT_TRUE(h.client->homePanel->IsShown());
    const std::size_t before = h.server.received.size();
    h.TapStock();
    h.Step();
    EXPECT_EQ(h.server.received.size(), before);
    EXPECT_EQ(h.client->player.handPlayer.size(), 7u);
}

// S draws from the stock and D takes from the pile, under the same limits as taps: only on the
// player's turn and only with seven cards. At the end the opponent draws and throws 7C, which D
// then picks up.
TEST_F(TableTest, KeysDrawFromTheStockAndThePile) {
    h.StartMatch(false, kOrder);
    PressKeys({Key::S});
    EXPECT_EQ(h.server.LastText(NetworkTags::PickDeckCard), "6O");
    EXPECT_EQ(h.client->player.handPlayer.size(), 8u);
    h.WaitIdle();
    // With eight cards the keys draw nothing more.
    PressKeys({Key::S});
    PressKeys({Key::D});
    EXPECT_EQ(h.server.Count(NetworkTags::PickDeckCard), 1);
    EXPECT_EQ(h.server.Count(NetworkTags::PickTableCard), 0);
    h.TapCard(h.InHand("10B"));
    h.WaitIdle();
    // Nor on the opponent's turn.
    PressKeys({Key::S});
    PressKeys({Key::D});
    EXPECT_EQ(h.server.Count(NetworkTags::PickDeckCard), 1);
    EXPECT_EQ(h.server.Count(NetworkTags::PickTableCard), 0);
    OpponentTurn("7C");
    PressKeys({Key::D});
    EXPECT_EQ(h.server.LastText(NetworkTags::PickTableCard), "7C");
    EXPECT_NE(h.InHand("7C"), nullptr);
}

// With no card left to draw, S does what the reshuffle button does: it sends one request and waits
// for the server.
TEST_F(TableTest, SWithAnEmptyStockAsksForTheReshuffle) {
    h.StartMatch(false, kOrder);
    EmptyTheStock();
    ASSERT_TRUE(h.driver.IsVisible("shuffleDiscardedCardsButton"));
    PressKeys({Key::S});
    EXPECT_EQ(h.server.Count(NetworkTags::ShuffleDiscardedCards), 1);
    EXPECT_EQ(h.client->gameState, GS::WaitingServer);
}

// The setup throws 12O and 7C, so 4O is next in the stock and the close buttons are already
// allowed. Drawing it gives 1O 2O 3O 4O and 5C 5E 5B with 2C to spare.
TEST(TableKeysTest, CloseKeysPressTheCloseTheHandAllowsAtThatMoment) {
    // 1O 2O 3O, 5C 5E 5B and 2C may knock; with 4O drawn the hand closes with "-10".
    const auto order =
        ClientHarness::Order({"1O", "2O", "3O", "5C", "5E", "5B", "2C", "4B", "6B", "7E", "9O",
                              "11C", "2E", "3C", "12E", "12O", "7C", "4O"});
    struct Case {
        const char* what;
        std::initializer_list<Key> keys;
        std::vector<std::uint8_t> close;  // empty: no close is sent
    };
    // In the expected bytes the tag is followed by the kind of close: 0 for the knock and 1 for
    // "-10". S then K sends no close because the draw is applied before K is looked at, and by
    // then the hand is no longer a knock.
    const Case cases[] = {
        {"K knocks", {Key::K}, {0x0F, 0, 0, 0, 0, 0, 0, 0}},
        {"M without a -10 hand", {Key::M}, {}},
        {"T without a Tolvena hand", {Key::T}, {}},
        {"S then K in one frame: the hand is a -10 now", {Key::S, Key::K}, {}},
        {"S then M in one frame", {Key::S, Key::M}, {0x0F, 0, 0, 0, 0x01, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClientHarness local;
        local.StartMatch(false, order);
        local.TapStock();
        local.WaitIdle();
        local.TapCard(local.InHand("12O"));
        local.WaitIdle();
        local.SendText(NetworkTags::PickDeckCard, "7C");
        local.SendText(NetworkTags::PlayCard, "7C");
        local.Step();
        local.WaitIdle();
        local.Step();
        ASSERT_TRUE(local.driver.IsVisible("knockButton"));
        for (Key key : c.keys) {
            local.driver.PressKey(key);
        }
        // A single frame handles all keys of the case, in the order they were pressed.
        local.Step();
        const auto sent = local.server.WithTag(NetworkTags::Close);
        if (c.close.empty()) {
            EXPECT_TRUE(sent.empty());
            // DiscardCard is the state entered by a close, so a key that does not fit the hand
            // must not lead there.
            EXPECT_NE(local.client->gameState, GS::DiscardCard);
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0], c.close);
            EXPECT_EQ(local.client->gameState, GS::DiscardCard);
        }
    }
}

// Each key gets a fresh match, ended by the opponent's disconnection. Once the continue button is
// visible, the key must leave the game-over state and hide the trophy; the number printed on
// failure tells which key it was.
TEST(TableKeysTest, CAndEnterContinue) {
    for (Key key : {Key::C, Key::Enter}) {
        ClientHarness local;
        local.StartMatch(false, kOrder);
        local.SendTag(NetworkTags::On_Player_Disconnected);
        local.Step();
        ASSERT_TRUE(local.StepUntil([&] { return local.driver.IsVisible("continueButton"); }));
        local.driver.PressKey(key);
        local.Step();
        EXPECT_NE(local.client->gameState, GS::GameOver) << static_cast<int>(key);
        EXPECT_FALSE(local.driver.IsVisible("trophy"));
    }
}

// Escape works as a switch: the first press opens the dialog, the second closes it. S and D send
// nothing while it is open, and S draws again once it is closed.
TEST_F(TableTest, EscapeOpensTheQuitDialogAndTheTableKeysWaitForIt) {
    h.StartMatch(false, kOrder);
    PressKeys({Key::Escape});
    h.Step();
    ASSERT_TRUE(h.client->homePanel->IsShown());
    PressKeys({Key::S});
    PressKeys({Key::D});
    h.Step();
    EXPECT_EQ(h.server.received.size(), 0u);
    PressKeys({Key::Escape});
    h.Step();
    EXPECT_FALSE(h.client->homePanel->IsShown());
    PressKeys({Key::S});
    EXPECT_EQ(h.server.LastText(NetworkTags::PickDeckCard), "6O");
}
