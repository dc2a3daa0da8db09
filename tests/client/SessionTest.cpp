/*
 * Plays whole sessions of the client against a fake server: setup, deal, turn clock, and the ways
 * a match or a connection can end. A test brings the client to a state, lets the server send
 * something or lets time pass, and steps a frame so the client takes it in. It then compares
 * state, winner and the texts on screen, and in places the messages the server received. Each
 * test, and each case inside a loop, builds its own harness, so nothing carries over from one to
 * the next.
 */
#include "ClientHarness.h"
#include "table/TableScript.h"

using GS = GameClient::GameState;
using TG = GameClient::TurnGame;

namespace {

// Copies n elements starting at from. The caller must keep from + n within the list, as nothing
// here checks it. The casts give the signed offsets that iterator arithmetic expects.
std::vector<std::string> Slice(const std::vector<std::string>& v, std::size_t from, std::size_t n) {
    return {v.begin() + static_cast<std::ptrdiff_t>(from),
            v.begin() + static_cast<std::ptrdiff_t>(from + n)};
}

// Works on its own copy, so the caller's list keeps its order. It lets two hands be compared by
// content when their arrangement does not matter; the order is that of text, which is fine as long
// as both sides go through it.
std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace

TEST(SessionTest, GameSetupStartsTheMatchWithTheCoin) {
    ClientHarness h;
    h.driver.Click("findMatchButton");
    h.Step();
    // The leading flag tells this device that it deals. The assertions on PlayerDeals, the front
    // of the coin and "You deal" all follow from that one value.
    h.SendGameSetup(true, ClientHarness::Order(), 77, "Rival");
    h.Step();
    EXPECT_EQ(h.client->GameId(), 77);
    EXPECT_TRUE(h.client->PlayerDeals());
    EXPECT_EQ(h.client->OpponentName(), "Rival");
    // The test enters no name before searching, and the label reads "Player".
    EXPECT_EQ(h.driver.TextOf("playerNameLabel"), "Player");
    EXPECT_EQ(h.driver.TextOf("rivalNameLabel"), "Rival");
    // The coin shows this player's deal.
    GameObject* coin = h.driver.Find("coin");
    EXPECT_TRUE(coin->visible);
    EXPECT_TRUE(coin->Animation().IsInState("CoinAnimFront"));
    EXPECT_EQ(h.client->State(), GS::Shuffling);
    // Stops at the first frame of the deal, so the next line proves that the coin is gone by the
    // time cards begin to move.
    ASSERT_TRUE(h.StepUntil([&] { return h.client->State() == GS::DealCards; }));
    EXPECT_FALSE(coin->visible);
    EXPECT_EQ(h.driver.TextOf("alertMsg"), "You deal");
}

// Sends one order to a dealer and to a non-dealer and expects the same table from both. Cards 0 to
// 6 go to the non-dealer, 7 to 13 to the dealer, 14 opens the pile and 15 to 49 form the stock.
// The flag changes only which of the two hands is the player's own.
TEST(SessionTest, BothDevicesDealTheSameTableFromTheServersOrder) {
    const std::vector<std::string> order = ClientHarness::Order({"5B", "9C", "12O", "1J", "3E"});
    for (bool dealer : {true, false}) {
        SCOPED_TRACE(dealer ? "dealer" : "non-dealer");
        ClientHarness h;
        h.SendGameSetup(dealer, order);
        ASSERT_TRUE(h.StepUntil([&] { return h.client->State() == GS::DealCards; }));
        // Only one hand moves at a time; on the dealer's device the opponent's comes first.
        ASSERT_TRUE(h.StepUntil([&] {
            // Ends the wait at the first frame in which either hand holds cards, which catches the
            // moment between the two deals.
            return !h.client->PlayerHand().handPlayer.empty() ||
                   !h.client->RivalHand().handPlayer.empty();
        }));
        if (dealer) {
            EXPECT_TRUE(h.client->PlayerHand().handPlayer.empty());
            // Compared without sorting: at this moment the hand still has the server's order, and
            // all seven cards are in it at once.
            EXPECT_EQ(h.Ids(h.client->RivalHand().handPlayer), Slice(order, 0, 7));
        } else {
            EXPECT_TRUE(h.client->RivalHand().handPlayer.empty());
            EXPECT_EQ(h.Ids(h.client->PlayerHand().handPlayer), Slice(order, 0, 7));
        }
        ASSERT_TRUE(h.StepUntil([&] { return h.client->State() == GS::Playing; }));
        const auto nonDealer =
            dealer ? h.client->RivalHand().handPlayer : h.client->PlayerHand().handPlayer;
        const auto dealerHand =
            dealer ? h.client->PlayerHand().handPlayer : h.client->RivalHand().handPlayer;
        // By the time play starts a hand may have been rearranged, so only its content is compared
        // from here on. Pile and stock must still match card by card.
        EXPECT_EQ(Sorted(h.Ids(nonDealer)), Sorted(Slice(order, 0, 7)));
        EXPECT_EQ(Sorted(h.Ids(dealerHand)), Sorted(Slice(order, 7, 7)));
        EXPECT_EQ(h.Ids(h.client->Pile()), Slice(order, 14, 1));
        EXPECT_EQ(h.Ids(h.client->Stock()), Slice(order, 15, 35));
        // The non-dealer has the first turn, so on the dealer's device the opponent begins.
        EXPECT_EQ(h.client->Turn(), dealer ? TG::MachinePlayer : TG::SinglePlayer);
        EXPECT_EQ(h.driver.TextOf("alertMsg"), dealer ? "You deal cards" : "You receive");
    }
}

TEST(SessionTest, CountdownColoursAndTexts) {
    ClientHarness h;
    h.StartMatch(false, ClientHarness::Order());
    ASSERT_EQ(h.client->Turn(), TG::SinglePlayer);
    GameObject* label = h.driver.Find("countdownLabel");
    // Read before the clock is overwritten. The check further down confirms that a turn does not
    // begin with more than 60 seconds.
    const float start = h.client->TurnSecondsLeft();
    // Steps chosen so every remaining time is exact in binary.
    TableScript::SetTurnSecondsLeft(*h.client, 60.0f);
    // One stop of the clock: how far to advance, and what the label must then show. The steps add
    // up, so the rows only work in this order: 60 - 0.25 = 59.75, then 59.75 - 19.25 = 40.5, and
    // so on.
    struct Mark {
        float step;
        const char* text;
        Color colour;
    };
    const Color yellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    // The label drops the fraction, so 40.5 and 40 both read "40" and only the colour tells them
    // apart. White holds above 40, yellow from 40 down to just above 20, red from 20 on.
    const Mark marks[] = {
        {0.25f, "59", Color::White()},   // 59.75
        {19.25f, "40", Color::White()},  // 40.5: just above 40
        {0.5f, "40", yellow},            // 40
        {0.25f, "39", yellow},           // 39.75
        {19.5f, "20", yellow},           // 20.25
        {0.25f, "20", Color::Red()},     // 20
        {19.5f, "0", Color::Red()},      // 0.5
    };
    for (const Mark& m : marks) {
        h.Step(m.step);
        EXPECT_TRUE(label->visible);
        EXPECT_EQ(label->Label().text, m.text) << h.client->TurnSecondsLeft();
        EXPECT_EQ(label->Label().color, m.colour) << m.text;
    }
    EXPECT_LE(start, 60.0f);
    EXPECT_EQ(h.server.Count(NetworkTags::TimeExceeded), 0);
    // Uses up the last half second. The count just before shows that nothing was reported while
    // time remained, so the single message found below belongs to this step.
    h.Step(0.5f);
    EXPECT_EQ(h.client->State(), GS::GameOver);
    EXPECT_EQ(h.client->Winner(), TG::MachinePlayer);
    EXPECT_EQ(h.driver.TextOf("netStatusText"), "Time expired.");
    // A loss looks as against the computer: the picture and the ribbon saying so.
    EXPECT_TRUE(h.driver.IsVisible("trophy"));
    EXPECT_TRUE(h.driver.IsVisible("localizedStringWin"));
    EXPECT_EQ(h.driver.TextOf("localizedStringWin"), "YOU LOST");
    const auto sent = h.server.WithTag(NetworkTags::TimeExceeded);
    ASSERT_EQ(sent.size(), 1u);
    // Two 32-bit numbers with the low byte first: the tag, then the game id, 0x02 + 0x01 * 256 =
    // 258. The id has two different non-zero bytes, so a swapped byte order would show.
    const std::vector<std::uint8_t> expected = {0x12, 0, 0, 0, 0x02, 0x01, 0, 0};  // game id 258
    EXPECT_EQ(sent[0], expected);
    // Running out of time is a loss in the online record.
    EXPECT_EQ(h.store.GetInt(SettingsKeys::PlayerLosesOnline, 0), 1);
    // The button is looked for only once the table has come to rest and one more frame has passed.
    h.WaitIdle();
    h.Step();
    EXPECT_TRUE(h.driver.IsVisible("continueButton"));
    h.driver.Click("continueButton");
    // No frame is stepped between click and check: the state has to change within the click
    // itself.
    EXPECT_EQ(h.client->State(), GS::TotalMatches);
    EXPECT_FALSE(h.driver.IsVisible("trophy"));
}

TEST(SessionTest, CountdownRestartsOnTheOpponentsTurn) {
    ClientHarness h;
    h.StartMatch(false, ClientHarness::Order());
    h.Step(10.0f);
    // The deal's last frames may already have taken a little off the 60 seconds, so 10 more leave
    // just under 50, which reads "49".
    EXPECT_EQ(h.driver.TextOf("countdownLabel"), "49");
    h.TapStock();
    h.WaitIdle();
    // After the draw, tapping a card in the hand discards it, and that passes the turn.
    h.TapCard(h.client->PlayerHand().handPlayer.back());
    h.Step();
    EXPECT_EQ(h.client->Turn(), TG::MachinePlayer);
    EXPECT_FALSE(h.driver.IsVisible("countdownLabel"));
    // An exact comparison is right here: the clock is set back to the full turn and must not have
    // started to run down. The label is hidden but already holds the new text.
    EXPECT_EQ(h.client->TurnSecondsLeft(), 60.0f);
    EXPECT_EQ(h.driver.TextOf("countdownLabel"), "60");
}

TEST(SessionTest, OpponentTimeExceededDuringOwnTurnMakesThePlayerWin) {
    ClientHarness h("es");
    h.StartMatch(false, ClientHarness::Order());
    ASSERT_EQ(h.client->Turn(), TG::SinglePlayer);
    // Coming from the server, this tag reports that the opponent ran out of time, so the player
    // wins even though it was the player's own turn. 258 is the id of the match StartMatch sets
    // up.
    h.SendInt(NetworkTags::TimeExceeded, 258);
    h.Step();
    EXPECT_EQ(h.client->State(), GS::GameOver);
    EXPECT_EQ(h.client->Winner(), TG::SinglePlayer);
    EXPECT_EQ(h.driver.TextOf("netStatusText"), "El rival agotó el tiempo");
    EXPECT_EQ(h.driver.TextOf("localizedStringWin"), "HAS GANADO");
    EXPECT_FALSE(h.driver.IsVisible("countdownLabel"));
}

TEST(SessionTest, OpponentLeavingWinsTheMatch) {
    ClientHarness h;
    h.StartMatch(true, ClientHarness::Order());
    h.SendTag(NetworkTags::On_Player_Disconnected);
    h.Step();
    EXPECT_EQ(h.client->State(), GS::GameOver);
    EXPECT_EQ(h.driver.TextOf("netStatusText"), "Your opponent has left the match.");
    EXPECT_EQ(h.driver.TextOf("localizedStringWin"), "YOU WIN");
    EXPECT_TRUE(h.driver.IsVisible("trophy"));
}

// Both pieces of news would normally make the player the winner, as the two tests above show. Once
// the loss is on screen neither may change winner, status text or ribbon.
TEST(SessionTest, ALateDepartureOrTimeOutKeepsTheLossAlreadyShown) {
    // The player's own time ran out; the opponent's news crossed it on the wire.
    for (NetworkTags late : {NetworkTags::On_Player_Disconnected, NetworkTags::TimeExceeded}) {
        ClientHarness h;
        h.StartMatch(false, ClientHarness::Order());
        ASSERT_EQ(h.client->Turn(), TG::SinglePlayer);
        // More than a full turn of 60 seconds, so the time runs out within this one step.
        h.Step(61.0f);
        ASSERT_EQ(h.client->State(), GS::GameOver);
        if (late == NetworkTags::TimeExceeded) {
            // The time-out carries the id of the match, while a departure is a bare tag.
            h.SendInt(late, 258);
        } else {
            h.SendTag(late);
        }
        h.Step();
        EXPECT_EQ(h.client->State(), GS::GameOver) << static_cast<int>(late);
        EXPECT_EQ(h.client->Winner(), TG::MachinePlayer) << static_cast<int>(late);
        EXPECT_EQ(h.driver.TextOf("netStatusText"), "Time expired.") << static_cast<int>(late);
        EXPECT_EQ(h.driver.TextOf("localizedStringWin"), "YOU LOST") << static_cast<int>(late);
    }
}

TEST(SessionTest, ErrorMatchAbandonsTheMatchAndSaysWhy) {
    struct Case {
        std::int32_t code;
        const char* english;
        const char* spanish;
    };
    // 1, 3 and 7 share one sentence, and 0 and 8 have their own. 42 and -1 stand for codes without
    // a text, above and below the rest, and must fall back to the general one.
    const Case cases[] = {
        {0, "Error match.", "Error en la partida"},
        {1, "The server refused the move.", "El servidor rechazó la jugada"},
        {3, "The server refused the move.", "El servidor rechazó la jugada"},
        {7, "The server refused the move.", "El servidor rechazó la jugada"},
        {8, "Invalid name", "Nombre inválido"},
        {42, "Match abandoned.", "Partida anulada"},
        {-1, "Match abandoned.", "Partida anulada"},
    };
    for (const Case& c : cases) {
        for (const char* lang : {"en", "es"}) {
            SCOPED_TRACE(std::string(lang) + " code " + std::to_string(c.code));
            ClientHarness h(lang);
            h.StartMatch(false, ClientHarness::Order());
            h.SendInt(NetworkTags::ErrorMatch, c.code);
            h.Step();
            EXPECT_EQ(h.client->State(), GS::ErrorMatch);
            EXPECT_TRUE(h.driver.IsVisible("continueButton"));
            EXPECT_TRUE(h.driver.IsVisible("netStatusText"));
            // Wrapping lang in a string compares the letters; comparing two char pointers would
            // compare addresses.
            EXPECT_EQ(h.driver.TextOf("netStatusText"),
                      std::string(lang) == "es" ? c.spanish : c.english);
            h.driver.Click("continueButton");
            // The click itself clears the table and returns to the lobby, while its button is
            // checked only after another frame.
            EXPECT_EQ(h.client->State(), GS::FindMatch);
            EXPECT_TRUE(h.client->PlayerHand().handPlayer.empty());
            EXPECT_TRUE(h.client->Stock().empty());
            h.Step();
            EXPECT_TRUE(h.driver.IsVisible("findMatchButton"));
        }
    }
}

TEST(SessionTest, NameRefusedByTheServerIsShownInTheLobby) {
    ClientHarness h;
    ASSERT_TRUE(h.driver.Click("findMatchButton"));
    h.Step();
    ASSERT_EQ(h.client->State(), GS::waitingMatch);
    // The same code as in the table above, but it arrives during the search, before there is any
    // match to abandon.
    h.SendInt(NetworkTags::ErrorMatch, 8);
    h.Step();
    EXPECT_EQ(h.driver.TextOf("netStatusText"), "Invalid name");
    EXPECT_TRUE(h.driver.IsVisible("netStatusText"));
}

// Nine reasons lead to five sentences, so several share one: a late handshake reads like any
// time-out, and too many connections from one address read like a full server. A new reason should
// get a row here, in both languages.
TEST(SessionTest, ServerThatEndsTheConnectionSaysWhy) {
    struct Case {
        DisconnectReason reason;
        const char* english;
        const char* spanish;
    };
    const Case cases[] = {
        {DisconnectReason::TimedOut, "Connection timed out.", "Tiempo de conexión agotado"},
        {DisconnectReason::HandshakeTimeout, "Connection timed out.", "Tiempo de conexión agotado"},
        {DisconnectReason::ServerFull, "Server full.", "Servidor lleno"},
        {DisconnectReason::TooManyFromAddress, "Server full.", "Servidor lleno"},
        {DisconnectReason::WrongKey, "Wrong version or key.", "Versión o clave incorrecta"},
        {DisconnectReason::ProtocolViolation, "Wrong version or key.",
         "Versión o clave incorrecta"},
        {DisconnectReason::ConnectFailed, "No server answered.", "No hay servidor"},
        {DisconnectReason::Closed, "Connection failure", "Error al conectar"},
        {DisconnectReason::ServerShutdown, "Connection failure", "Error al conectar"},
    };
    for (const Case& c : cases) {
        for (const char* lang : {"en", "es"}) {
            SCOPED_TRACE(std::string(lang) + " " + DisconnectReasonName(c.reason));
            ClientHarness h(lang);
            // A new harness is already connected, so there is a peer to drop without any setup.
            h.host->Disconnect(h.server.peers.back(), c.reason);
            h.Step();
            EXPECT_EQ(h.client->State(), GS::Disconnected);
            EXPECT_EQ(h.driver.TextOf("netStatusText"),
                      std::string(lang) == "es" ? c.spanish : c.english);
            EXPECT_TRUE(h.driver.IsVisible("connectButton"));
        }
    }
}

TEST(SessionTest, FullServerRefusesTheConnection) {
    // The harness is told not to set up its connection, because the limit has to be in the
    // settings before the server starts.
    ClientHarness h("en", false);
    HostSettings settings = ClientHarness::ServerSettings();
    // With room for nobody, even the first client is one too many.
    settings.maxPeers = 0;
    ASSERT_TRUE(h.StartServer(settings));
    h.driver.Click("connectButton");
    h.Step();
    EXPECT_EQ(h.client->State(), GS::Disconnected);
    EXPECT_EQ(h.driver.TextOf("netStatusText"), "Server full.");
}

TEST(SessionTest, LosingTheConnectionWhilePlaying) {
    ClientHarness h;
    h.StartMatch(false, ClientHarness::Order());
    // Stops the whole server in the middle of a match, instead of dropping one peer from the lobby
    // as above. The client must also clear the cards and hide the countdown, which would otherwise
    // stay behind the connect button.
    h.host->Stop();
    h.Step();
    EXPECT_EQ(h.client->State(), GS::Disconnected);
    EXPECT_FALSE(h.client->Connected());
    EXPECT_EQ(h.driver.TextOf("netStatusText"), "Connection failure");
    EXPECT_TRUE(h.driver.IsVisible("connectButton"));
    EXPECT_TRUE(h.client->PlayerHand().handPlayer.empty());
    EXPECT_FALSE(h.driver.IsVisible("countdownLabel"));
}

TEST(SessionTest, GameSetupIsAcceptedInAnyState) {
    ClientHarness h;
    h.StartMatch(false, ClientHarness::Order());
    h.TapStock();
    h.WaitIdle();
    // Seven dealt cards and one drawn: the new setup arrives in the middle of a turn, with a
    // discard still owed.
    ASSERT_EQ(h.client->PlayerHand().handPlayer.size(), 8u);
    const auto order = ClientHarness::Order({"7O", "7C", "7E"});
    h.SendGameSetup(true, order, 9, "Otra");
    h.Step();
    EXPECT_EQ(h.client->GameId(), 9);
    // The old hand and pile must be gone after a single frame, before any card of the new deal
    // lands.
    EXPECT_TRUE(h.client->PlayerHand().handPlayer.empty());
    EXPECT_TRUE(h.client->Pile().empty());
    ASSERT_TRUE(h.StepUntil([&] { return h.client->State() == GS::Playing; }));
    // The roles are swapped in the new match: this device now deals, so the first seven cards
    // belong to the rival.
    EXPECT_EQ(Sorted(h.Ids(h.client->RivalHand().handPlayer)), Sorted(Slice(order, 0, 7)));
}

TEST(SessionTest, ShortOrMalformedGameSetupNeverBreaksTheTable) {
    // A list shorter than the deck sets only the positions it names.
    {
        ClientHarness h;
        const std::vector<std::string> shortList = {"12B", "11B", "10B"};
        h.SendGameSetup(false, shortList);
        ASSERT_TRUE(h.StepUntil([&] { return h.client->State() == GS::Playing; }));
        // The named cards take positions 0 to 2 in the order given; the deck keeps its full size
        // behind them.
        EXPECT_EQ(Slice(h.Ids(h.client->AuditView().deck._deck), 0, 3), shortList);
        EXPECT_EQ(h.client->AuditView().deck._deck.size(), 50u);
        // Stock, pile and both hands together must hold the whole deck: 35 + 1 + 7 + 7 = 50.
        EXPECT_EQ(h.client->Stock().size() + h.client->Pile().size() +
                      h.client->PlayerHand().handPlayer.size() +
                      h.client->RivalHand().handPlayer.size(),
                  50u);
    }
    // A truncated GameSetup is dropped.
    {
        ClientHarness h;
        NetDataWriter w;
        w.PutInt(static_cast<std::int32_t>(NetworkTags::GameSetup));
        w.PutBool(true);
        w.PutUShort(50);  // promises 50 identifiers, sends none
        h.Send(w);
        // A few frames, so that a match wrongly started from the incomplete message would have
        // shown itself by now.
        h.Step(ClientHarness::kDt, 3);
        EXPECT_EQ(h.client->State(), GS::FindMatch);
    }
    // A bool byte of 2 reads as false: this device does not deal.
    {
        ClientHarness h;
        NetDataWriter w;
        w.PutInt(static_cast<std::int32_t>(NetworkTags::GameSetup));
        // PutBool takes a bool and so cannot be asked for a 2. The message is put together by
        // hand: the tag's bytes, the raw flag, then the card list, game id and name from a second
        // writer.
        std::vector<std::uint8_t> bytes(w.Data().begin(), w.Data().end());
        bytes.push_back(2);
        NetDataWriter rest;
        (void)rest.PutStringArray(ClientHarness::Order());
        rest.PutInt(5);
        (void)rest.PutString("Rival");
        bytes.insert(bytes.end(), rest.Data().begin(), rest.Data().end());
        h.host->Send(h.server.peers.back(), bytes);
        h.Step();
        EXPECT_FALSE(h.client->PlayerDeals());
        EXPECT_EQ(h.client->GameId(), 5);
        // The rest of the message must have been read from the right place: the id is 5, the first
        // round is on, and the player, not being the dealer, has the first turn.
        EXPECT_EQ(h.client->RoundNumber(), 1);
        EXPECT_EQ(h.client->Turn(), TG::SinglePlayer);
    }
}
