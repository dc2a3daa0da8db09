/*
 * Drives GameServer through ServerHarness, with a scripted random source and a clock that Advance
 * moves. A test sends messages from TestClients, calls Pump so that they are handled, and then
 * looks at the clients' inboxes or at the server's MatchTable. StartMatch does the pairing and
 * returns both seats with the game id. Unless a test scripts the dealer or the deck, seat 0 moves
 * first and the deal is fixed, which is why card names can be written out as literals.
 */
#include <gtest/gtest.h>

#include <set>

#include "protocol/ServerError.h"
#include "server/MatchSetups.h"

namespace {

using namespace std::chrono_literals;

// Reads the latest ErrorMatch. Having none gives -1 rather than 0, because 0 is a code the server
// really sends when a client reports the error itself.
std::int32_t ErrorCode(const TestClient& client) {
    const Received* r = client.Last(NetworkTags::ErrorMatch);
    if (r == nullptr) {
        return -1;
    }
    return r->Fields().GetInt();
}

TEST(GameServer, WelcomesPairsAndSendsMirroredSetups) {
    ServerHarness h;
    // 258 does not fit in one byte, so a game id cut to its low byte would arrive as 2 and fail
    // the checks below.
    h.random.script = {258, 0};  // game id, then seat 0 deals
    Pair p = StartMatch(h, 1, "Ana María", "Ñandú");
    ASSERT_TRUE(p.seat0->connected);
    ASSERT_GE(p.seat0->inbox.size(), 3u);
    EXPECT_EQ(p.seat0->inbox[0].tag, NetworkTags::Welcome);
    EXPECT_EQ(p.seat0->inbox[1].tag, NetworkTags::Player_Ready);

    const Protocol1Setup s0 = ReadProtocol1Setup(*p.seat0->Last(NetworkTags::GameSetup));
    const Protocol1Setup s1 = ReadProtocol1Setup(*p.seat1->Last(NetworkTags::GameSetup));
    EXPECT_TRUE(s0.deals);
    EXPECT_FALSE(s1.deals);
    // Both players get the same full order and work out their hands from the deal flag, so the
    // orders must match while the flags differ. The set then shows that the 50 ids have no
    // duplicates.
    EXPECT_EQ(s0.order, s1.order);
    EXPECT_EQ(std::set<std::string>(s0.order.begin(), s0.order.end()).size(), 50u);
    EXPECT_EQ(s0.gameId, 258);
    EXPECT_EQ(s1.gameId, 258);
    EXPECT_EQ(s0.opponent, "Ñandú");
    EXPECT_EQ(s1.opponent, "Ana María");
    EXPECT_EQ(s0.round, 1);
    EXPECT_EQ(h.Server().MatchCount(), 1);
}

TEST(GameServer, PairsFirstComeFirstServed) {
    ServerHarness h;
    std::vector<TestClient*> clients;
    for (int i = 0; i < 3; ++i) {
        // The pointers are used after later Connect calls, so the harness has to keep its clients
        // at stable addresses.
        clients.push_back(&h.Connect());
        clients.back()->Send(Msg(NetworkTags::Player_Ready).Text("Jugador"));
        // Pumping after each request fixes the order of arrival: the second client completes a
        // pair and the third is left waiting.
        h.Pump();
    }
    EXPECT_NE(clients[0]->Last(NetworkTags::GameSetup), nullptr);
    EXPECT_NE(clients[1]->Last(NetworkTags::GameSetup), nullptr);
    EXPECT_EQ(clients[2]->Last(NetworkTags::GameSetup), nullptr);
    EXPECT_EQ(h.Server().WaitingCount(), 1);

    TestClient& fourth = h.Connect();
    fourth.Send(Msg(NetworkTags::Player_Ready).Text("Otro"));
    h.Pump();
    ASSERT_NE(clients[2]->Last(NetworkTags::GameSetup), nullptr);
    // The name shows that the newcomer was matched with the client already waiting.
    EXPECT_EQ(ReadProtocol1Setup(*clients[2]->Last(NetworkTags::GameSetup)).opponent, "Otro");
    EXPECT_EQ(h.Server().MatchCount(), 2);
}

TEST(GameServer, RefusesInvalidNames) {
    // The cases are an empty name, a symbol, a digit, 25 letters, a UTF-8 lead byte without its
    // continuation, bytes that are not UTF-8, and a well-formed letter outside the accepted
    // alphabet. The 24 letters tried after the loop are the longest name accepted.
    const std::vector<std::string> invalid = {"",     "Ana_1",    "Ana1",      std::string(25, 'a'),
                                              "\xC3", "\xFF\xFE", "Zo\xC3\xAB" /* ë */};
    for (const std::string& name : invalid) {
        // A fresh server per name keeps an earlier client out of the waiting count.
        ServerHarness h;
        TestClient& client = h.Connect();
        client.Send(Msg(NetworkTags::Player_Ready).Text(name));
        h.Pump();
        EXPECT_EQ(ErrorCode(client), static_cast<int>(ServerError::InvalidName)) << name;
        EXPECT_EQ(h.Server().WaitingCount(), 0) << name;
    }
    ServerHarness h;
    TestClient& client = h.Connect();
    client.Send(Msg(NetworkTags::Player_Ready).Text(std::string(24, 'a')));
    h.Pump();
    EXPECT_EQ(h.Server().WaitingCount(), 1);
}

// Build order with the scripted source: seat 0 (non-dealer) holds 1O-7O, seat 1 holds
// 8O-12O 1C 2C, 3C is the first discard and the stock starts 4C 5C.
TEST(GameServer, RelaysLegalMovesToTheOpponent) {
    ServerHarness h;
    Pair p = StartMatch(h, 1);
    const std::size_t before = p.seat1->inbox.size();
    p.seat0->Send(Msg(NetworkTags::PickDeckCard).Text("4C"));
    p.seat0->Send(Msg(NetworkTags::PlayCard).Text("1O"));
    h.Pump();
    ASSERT_EQ(p.seat1->inbox.size(), before + 2);
    // Whole packets are compared, so the relay must pass on tag and text byte for byte, and in the
    // order they were sent.
    EXPECT_EQ(p.seat1->inbox[before].bytes, Msg(NetworkTags::PickDeckCard).Text("4C").Bytes());
    EXPECT_EQ(p.seat1->inbox[before + 1].bytes, Msg(NetworkTags::PlayCard).Text("1O").Bytes());

    p.seat1->Send(Msg(NetworkTags::PickTableCard).Text("1O"));
    p.seat1->Send(Msg(NetworkTags::PlayCard).Text("2C"));
    h.Pump();
    EXPECT_EQ(p.seat0->Tags().back(), NetworkTags::PlayCard);
    const MatchTable* table = h.Server().FindTable(p.gameId);
    ASSERT_NE(table, nullptr);
    // The pile began as 3C, gained 1O, lost it to seat 1 and then gained 2C. The card taken goes
    // to the end of seat 1's hand.
    EXPECT_EQ(table->PileIds(), (std::vector<std::string>{"3C", "2C"}));
    EXPECT_EQ(table->Turn(), 0);
    EXPECT_EQ(table->HandIds(1).back(), "1O");
}

// One illegal first move: who sends it, which message and card, and the error both players must
// get. The what text also becomes the test's name, so it has to be unique.
struct BadMove {
    const char* what;
    int seat;
    NetworkTags tag;
    std::string card;
    ServerError expected;
};

class GameServerBadMove : public ::testing::TestWithParam<BadMove> {};

TEST_P(GameServerBadMove, AbandonsOnlyThatMatch) {
    const BadMove& m = GetParam();
    ServerHarness h;
    Pair p = StartMatch(h, 1);
    // This match gets the same scripted deal, so 4C is the top of its stock too and can be drawn
    // below.
    Pair other = StartMatch(h, 1);
    const MatchTable* table = h.Server().FindTable(p.gameId);
    ASSERT_NE(table, nullptr);
    // Copied before the bad move because the table goes away with its match, after which the
    // pointer must not be used.
    const auto stock = table->StockIds();
    const std::size_t opponentBefore = (m.seat == 0 ? p.seat1 : p.seat0)->inbox.size();

    (m.seat == 0 ? p.seat0 : p.seat1)->Send(Msg(m.tag).Text(m.card));
    h.Pump();
    EXPECT_EQ(ErrorCode(*p.seat0), static_cast<int>(m.expected)) << m.what;
    EXPECT_EQ(ErrorCode(*p.seat1), static_cast<int>(m.expected)) << m.what;
    TestClient* opponent = m.seat == 0 ? p.seat1 : p.seat0;
    ASSERT_EQ(opponent->inbox.size(), opponentBefore + 1) << "only the error, no relay";
    EXPECT_EQ(h.Server().FindTable(p.gameId), nullptr);

    // The other match goes on.
    other.seat0->Send(Msg(NetworkTags::PickDeckCard).Text("4C"));
    h.Pump();
    EXPECT_EQ(other.seat1->Tags().back(), NetworkTags::PickDeckCard);
    // Both stocks began with 50 - 7 - 7 - 1 = 35 cards, so one draw leaves 34 here.
    EXPECT_EQ(h.Server().FindTable(other.gameId)->StockIds().size(), stock.size() - 1);
}

// Each move breaks a single rule, so the expected error cannot come from another one. 4C is the
// right card but seat 1 is not to move; 1O is held but no eighth card was drawn; 8O is in seat 1's
// hand but nobody has closed.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameServerBadMove,
    ::testing::Values(
        BadMove{"draw out of turn", 1, NetworkTags::PickDeckCard, "4C", ServerError::NotYourTurn},
        BadMove{"draw below the top", 0, NetworkTags::PickDeckCard, "5C",
                ServerError::CardNotThere},
        BadMove{"take a card not on the pile", 0, NetworkTags::PickTableCard, "4C",
                ServerError::CardNotThere},
        BadMove{"discard with seven cards", 0, NetworkTags::PlayCard, "1O",
                ServerError::WrongHandSize},
        BadMove{"unknown card", 0, NetworkTags::PickDeckCard, "13O", ServerError::CardNotThere},
        BadMove{"lay off while playing", 1, NetworkTags::LayoffCard, "8O",
                ServerError::WrongPhase}),
    [](const auto& info) {
        // gtest does not accept spaces in a parameterised test's name. Other punctuation in what
        // would need replacing as well.
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(GameServer, CloseBeforeBothHaveDiscardedIsRefused) {
    ServerHarness h;
    Pair p = StartMatch(h, 1);  // seat 0 holds 1O-7O, a Tolvena close
    // TolvenaCloseEndsTheMatchOnBothDevices makes the same close with the same hand after one
    // discard each and succeeds, so the missing discards are the cause here.
    p.seat0->Send(Msg(NetworkTags::Close).Int(2));
    h.Pump();
    EXPECT_EQ(ErrorCode(*p.seat1), static_cast<int>(ServerError::CloseNotAllowed));
}

TEST(GameServer, DiscardOfACardNotHeldIsRefused) {
    ServerHarness h;
    Pair p = StartMatch(h, 1);
    // The draw makes the turn and the hand size right, leaving the ownership of 8O as the one
    // thing wrong.
    p.seat0->Send(Msg(NetworkTags::PickDeckCard).Text("4C"));
    p.seat0->Send(Msg(NetworkTags::PlayCard).Text("8O"));  // seat 1 holds it
    h.Pump();
    EXPECT_EQ(ErrorCode(*p.seat1), static_cast<int>(ServerError::CardNotThere));
    EXPECT_EQ(p.seat1->Tags().back(), NetworkTags::ErrorMatch);
}

TEST(GameServer, MalformedPacketsChangeNothingAndRepeatOffendersAreDropped) {
    GameServerSettings settings = ServerHarness::Protocol1();
    // Tied to the length of the malformed list: six packets are survived and the seventh reaches
    // the limit. Adding or removing a packet means changing this number too.
    settings.maxViolations = 7;
    ServerHarness h(settings);
    Pair p = StartMatch(h, 1);
    const MatchTable* table = h.Server().FindTable(p.gameId);
    // The hand, stock and pile are kept as copies, to be compared with the live table after the
    // bad packets. The table pointer stays good until the seventh packet ends the match.
    const auto hand0 = table->HandIds(0);
    const auto stock = table->StockIds();
    const auto pile = table->PileIds();
    const std::size_t seat1Before = p.seat1->inbox.size();

    // The packets fail at different depths: no tag, a tag of three bytes, tag values that name no
    // message, and then lengths or counts that promise more than the packet holds.
    const std::vector<std::vector<std::uint8_t>> malformed = {
        {},
        {7, 0, 0},
        {99, 0, 0, 0, 1, 2},
        {0xFF, 0xFF, 0xFF, 0xFF},
        {9, 0, 0, 0, 0x04, 0x00, 0x34},         // PickDeckCard, text cut short
        {9, 0, 0, 0, 0xFF, 0xFF, 0x34, 0x43},   // text length beyond the packet
        {14, 0, 0, 0, 0xFF, 0xFF, 0x03, 0x00},  // huge array count
    };
    for (std::size_t i = 0; i + 1 < malformed.size(); ++i) {
        p.seat0->SendRaw(malformed[i]);
        h.Pump();
        EXPECT_TRUE(p.seat0->connected) << "packet " << i;
    }
    EXPECT_EQ(table->HandIds(0), hand0);
    EXPECT_EQ(table->StockIds(), stock);
    EXPECT_EQ(table->PileIds(), pile);
    EXPECT_EQ(p.seat1->inbox.size(), seat1Before) << "nothing relayed";

    p.seat0->SendRaw(malformed.back());
    h.Pump();
    EXPECT_FALSE(p.seat0->connected);
    ASSERT_FALSE(p.seat0->disconnects.empty());
    EXPECT_EQ(p.seat0->disconnects.back(), DisconnectReason::ProtocolViolation);
    EXPECT_EQ(p.seat1->Tags().back(), NetworkTags::On_Player_Disconnected);
}

TEST(GameServer, FloodingPeerIsDisconnectedWhileOtherMatchesGoOn) {
    ServerHarness h;
    Pair flooder = StartMatch(h, 1);
    Pair calm = StartMatch(h, 1);
    for (int i = 0; i < 200; ++i) {
        // InfoServer is a legal request that makes no move, so the number of messages is the sole
        // ground for the disconnect. The clock stands still during the burst.
        flooder.seat0->Send(Msg(NetworkTags::InfoServer));
    }
    h.Pump();
    ASSERT_FALSE(flooder.seat0->disconnects.empty());
    EXPECT_EQ(flooder.seat0->disconnects.back(), DisconnectReason::Flooding);
    EXPECT_EQ(flooder.seat1->Tags().back(), NetworkTags::On_Player_Disconnected);

    calm.seat0->Send(Msg(NetworkTags::PickDeckCard).Text("4C"));
    h.Pump();
    EXPECT_EQ(calm.seat1->Tags().back(), NetworkTags::PickDeckCard);
    // A steady pace is fine.
    for (int i = 0; i < 60; ++i) {
        // One request per 200 ms is five a second, kept up for 12 seconds.
        calm.seat1->Send(Msg(NetworkTags::InfoServer));
        h.Advance(200ms);
    }
    EXPECT_TRUE(calm.seat1->connected);
}

TEST(GameServer, TurnLimitEndsTheMatchAgainstThePlayerToMove) {
    GameServerSettings settings = ServerHarness::Protocol1();
    settings.turnSeconds = 60;
    settings.graceMilliseconds = 3000;
    settings.dealMilliseconds = 15000;
    ServerHarness h(settings);
    Pair p = StartMatch(h, 1);
    // The first turn lasts 60 s plus 3 s of grace plus 15 s for the deal, 78 s in all, so 77 s is
    // just inside.
    h.Advance(77s);
    EXPECT_NE(h.Server().FindTable(p.gameId), nullptr) << "the first turn has the deal's time";

    p.seat0->Send(Msg(NetworkTags::PickDeckCard).Text("4C"));
    // Discarding the card just drawn leaves the hand as dealt and passes the turn to seat 1, whose
    // limit is 63 s without the deal's share. 62 s is inside it and 64 s is past it.
    p.seat0->Send(Msg(NetworkTags::PlayCard).Text("4C"));
    h.Pump();
    h.Advance(62s);
    EXPECT_NE(h.Server().FindTable(p.gameId), nullptr) << "grace for latency";
    h.Advance(2s);
    EXPECT_EQ(h.Server().FindTable(p.gameId), nullptr);
    EXPECT_EQ(p.seat0->Tags().back(), NetworkTags::TimeExceeded);
    ASSERT_EQ(p.seat1->Tags().back(), NetworkTags::EndMatch);
    NetDataReader end = p.seat1->inbox.back().Fields();
    // Seat 1 owed the move, so its EndMatch says it did not win, while seat 0 is told of the
    // timeout.
    EXPECT_FALSE(end.GetBool());
    EXPECT_EQ(end.GetInt(), 1);
}

// Deadlines are kept in order across matches: a move moves only its own match's deadline, and
// each limit ends exactly the match it belongs to.
TEST(GameServer, EachMatchKeepsItsOwnTurnLimit) {
    GameServerSettings settings = ServerHarness::Protocol1();
    settings.turnSeconds = 60;
    settings.graceMilliseconds = 3000;
    settings.dealMilliseconds = 15000;
    ServerHarness h(settings);
    const auto start = h.now;
    Pair first = StartMatch(h, 1, "Ana", "Luis");
    h.Advance(10s);
    Pair second = StartMatch(h, 1, "Eva", "Juan");
    ASSERT_NE(first.gameId, second.gameId);
    // The first match is due at 78 s and the second at 10 + 78 = 88 s, so the earlier one is
    // reported.
    EXPECT_EQ(h.Server().NextDeadline(), std::optional(start + 78s));

    h.Advance(60s);
    first.seat0->Send(Msg(NetworkTags::PickDeckCard).Text("4C"));
    first.seat0->Send(Msg(NetworkTags::PlayCard).Text("4C"));
    h.Pump();
    // The move at 70 s puts the first match's deadline at 70 + 63 = 133 s, which leaves the second
    // match's 88 s as the next one. The 19 s step then reaches 89 s.
    EXPECT_EQ(h.Server().NextDeadline(), std::optional(start + 88s));
    h.Advance(19s);
    EXPECT_EQ(h.Server().FindTable(second.gameId), nullptr);
    EXPECT_NE(h.Server().FindTable(first.gameId), nullptr);
    h.Advance(43s);
    EXPECT_NE(h.Server().FindTable(first.gameId), nullptr) << "70 s + 63 s not reached";
    // The clock now stands at exactly 133 s: reaching the deadline is enough to end the match.
    // With both matches gone no deadline may be left behind.
    h.Advance(1s);
    EXPECT_EQ(h.Server().FindTable(first.gameId), nullptr);
    EXPECT_FALSE(h.Server().NextDeadline().has_value());
}

TEST(GameServer, TimeExceededFromAPlayerEndsItsMatchOnlyWithTheRightId) {
    ServerHarness h;
    Pair p = StartMatch(h, 1);
    // A wrong id is ignored, so a late report about another match cannot end the one being played.
    p.seat0->Send(Msg(NetworkTags::TimeExceeded).Int(p.gameId + 1));
    h.Pump();
    EXPECT_NE(h.Server().FindTable(p.gameId), nullptr);
    p.seat0->Send(Msg(NetworkTags::TimeExceeded).Int(p.gameId));
    h.Pump();
    EXPECT_EQ(h.Server().FindTable(p.gameId), nullptr);
    ASSERT_EQ(p.seat1->Tags().back(), NetworkTags::TimeExceeded);
    EXPECT_EQ(p.seat1->inbox.back().Fields().GetInt(), p.gameId);
}

TEST(GameServer, DepartureMakesTheOpponentWinAndFreesBoth) {
    ServerHarness h;
    Pair p = StartMatch(h, 1);
    p.seat1->endpoint->Stop();
    h.Pump();
    EXPECT_EQ(p.seat0->Tags().back(), NetworkTags::On_Player_Disconnected);
    EXPECT_EQ(h.Server().MatchCount(), 0);
    EXPECT_EQ(h.Server().PeerCount(), 1);
    // The winner may ask for the next match.
    p.seat0->Send(Msg(NetworkTags::Player_Ready).Text("Ana"));
    h.Pump();
    EXPECT_EQ(h.Server().WaitingCount(), 1);
}

TEST(GameServer, AskingForAMatchDuringOneLeavesIt) {
    ServerHarness h;
    Pair p = StartMatch(h, 1);
    // The request counts as leaving the match but not the server: the opponent gets the same
    // notice as for a lost connection, while seat 0 goes straight into the waiting list. Seat 1 is
    // not queued until it asks for itself.
    p.seat0->Send(Msg(NetworkTags::Player_Ready).Text("Ana"));
    h.Pump();
    EXPECT_EQ(p.seat1->Tags().back(), NetworkTags::On_Player_Disconnected);
    EXPECT_EQ(h.Server().FindTable(p.gameId), nullptr);
    EXPECT_EQ(h.Server().WaitingCount(), 1);
    p.seat1->Send(Msg(NetworkTags::Player_Ready).Text("Luis"));
    h.Pump();
    EXPECT_EQ(h.Server().MatchCount(), 1) << "the two are paired again";
}

TEST(GameServer, NextRoundStartsWhenTheRoundEndWaitRunsOut) {
    ServerHarness h;
    h.random.script = {77, 1};
    // DeckWith takes the non-dealer's hand, the dealer's hand, the first discard and the first
    // cards of the stock. The script makes seat 1 the dealer, so seat 0 holds the first hand and
    // draws 8O.
    h.random.ScriptDeck(DeckWith({"1O", "2O", "3O", "4C", "4E", "4B", "3B"},
                                 {"4O", "12C", "11E", "10B", "9C", "6C", "7E"}, "12E",
                                 {"8O", "1C"}));
    Pair p = StartMatch(h, 1);
    p.seat0->Send(Msg(NetworkTags::PickDeckCard).Text("8O"));
    p.seat0->Send(Msg(NetworkTags::PlayCard).Text("8O"));
    p.seat1->Send(Msg(NetworkTags::PickDeckCard).Text("1C"));
    p.seat1->Send(Msg(NetworkTags::PlayCard).Text("1C"));
    p.seat0->Send(Msg(NetworkTags::Close).Int(0));
    p.seat0->Send(Msg(NetworkTags::FinishClose));
    p.seat1->Send(Msg(NetworkTags::FinishLayoffCard));
    h.Pump();
    ASSERT_NE(p.seat1->Last(NetworkTags::RoundEnd), nullptr);
    // Neither player sends RoundEnd to ask for the next round, so the clock alone has to start it:
    // not yet at 59 s, but by 61 s.
    h.Advance(std::chrono::seconds(59));
    EXPECT_EQ(ReadProtocol1Setup(*p.seat1->Last(NetworkTags::GameSetup)).round, 1);
    h.Advance(std::chrono::seconds(2));
    EXPECT_EQ(ReadProtocol1Setup(*p.seat1->Last(NetworkTags::GameSetup)).round, 2);
}

TEST(GameServer, ClientErrorMatchAbandonsWithCodeZero) {
    ServerHarness h;
    Pair p = StartMatch(h, 1);
    // The message carries no code of its own. The server answers both players, the sender
    // included, with 0.
    p.seat1->Send(Msg(NetworkTags::ErrorMatch));
    h.Pump();
    EXPECT_EQ(ErrorCode(*p.seat0), 0);
    EXPECT_EQ(ErrorCode(*p.seat1), 0);
    EXPECT_EQ(h.Server().MatchCount(), 0);
}

// Seat 0 holds 1O-7O: after one discard each it makes the Tolvena close without jokers, which
// gives the opponent 101 points and the match.
TEST(GameServer, TolvenaCloseEndsTheMatchOnBothDevices) {
    ServerHarness h;
    Pair p = StartMatch(h, 1);
    // Drawing and discarding the same card meets the rule that both have discarded, while seat 0
    // keeps 1O-7O for the close.
    p.seat0->Send(Msg(NetworkTags::PickDeckCard).Text("4C"));
    p.seat0->Send(Msg(NetworkTags::PlayCard).Text("4C"));
    p.seat1->Send(Msg(NetworkTags::PickDeckCard).Text("5C"));
    p.seat1->Send(Msg(NetworkTags::PlayCard).Text("5C"));
    p.seat0->Send(Msg(NetworkTags::Close).Int(2));
    h.Pump();
    for (TestClient* c : {p.seat0, p.seat1}) {
        const Received* close = c->Last(NetworkTags::Close);
        ASSERT_NE(close, nullptr);
        NetDataReader r = close->Fields();
        EXPECT_EQ(r.GetInt(), 2);
        // The flag differs per receiver: it is true for the player who closed and false for the
        // opponent. The fields after it are the same for both.
        EXPECT_EQ(r.GetBool(), c == p.seat0);
        EXPECT_EQ(r.GetString(), "") << "closed with seven cards";
        EXPECT_EQ(r.GetStringArray(),
                  (std::vector<std::string>{"1O", "2O", "3O", "4O", "5O", "6O", "7O"}));
    }
    EXPECT_EQ(p.seat1->Last(NetworkTags::RoundEnd), nullptr) << "waits for FinishClose";

    // Seat 1 sends nothing after this, since a Tolvena close has no lay-off step to wait for. The
    // server itself issues FinishLayoffCard ahead of the results, and clients get the three
    // messages in that order.
    p.seat0->Send(Msg(NetworkTags::FinishClose));
    h.Pump();
    for (TestClient* c : {p.seat0, p.seat1}) {
        const auto tags = c->Tags();
        ASSERT_GE(tags.size(), 3u);
        EXPECT_EQ(tags[tags.size() - 3], NetworkTags::FinishLayoffCard);
        EXPECT_EQ(tags[tags.size() - 2], NetworkTags::RoundEnd);
        EXPECT_EQ(tags[tags.size() - 1], NetworkTags::EndMatch);
    }
    NetDataReader round = p.seat1->Last(NetworkTags::RoundEnd)->Fields();
    // Seen from seat 1: the kind of close, a flag that is false for the side that did not close,
    // its own 101 points and the opponent's 0. The same pair follows as totals, equal to the
    // round's points because this is the first round.
    EXPECT_EQ(round.GetInt(), 2);
    EXPECT_FALSE(round.GetBool());
    EXPECT_EQ(round.GetInt(), 101);
    EXPECT_EQ(round.GetInt(), 0);
    EXPECT_EQ(round.GetInt(), 101);
    EXPECT_EQ(round.GetInt(), 0);
    EXPECT_EQ(round.GetStringArray().size(), 7u);
    NetDataReader end0 = p.seat0->Last(NetworkTags::EndMatch)->Fields();
    EXPECT_TRUE(end0.GetBool());
    EXPECT_EQ(end0.GetInt(), 0);
    NetDataReader end1 = p.seat1->Last(NetworkTags::EndMatch)->Fields();
    EXPECT_FALSE(end1.GetBool());
    EXPECT_EQ(h.Server().MatchCount(), 0);
}

// A knock, a lay-off relayed to the closer, the round points on both devices and the next
// round dealt from a new order by the other player.
TEST(GameServer, KnockLayoffRoundPointsAndNextRound) {
    ServerHarness h;
    h.random.script = {77, 1};  // game id, seat 1 deals
    // Seat 0 has the run 1O-3O, three fours and a loose 3B, so it can knock with 3 points. Seat
    // 1's 4O extends that run, which makes the lay-off below legal.
    h.random.ScriptDeck(DeckWith({"1O", "2O", "3O", "4C", "4E", "4B", "3B"},
                                 {"4O", "12C", "11E", "10B", "9C", "6C", "7E"}, "12E",
                                 {"8O", "1C"}));
    Pair p = StartMatch(h, 1);
    p.seat0->Send(Msg(NetworkTags::PickDeckCard).Text("8O"));
    p.seat0->Send(Msg(NetworkTags::PlayCard).Text("8O"));
    p.seat1->Send(Msg(NetworkTags::PickDeckCard).Text("1C"));
    p.seat1->Send(Msg(NetworkTags::PlayCard).Text("1C"));
    p.seat0->Send(Msg(NetworkTags::Close).Int(0));
    p.seat0->Send(Msg(NetworkTags::FinishClose));
    h.Pump();
    ASSERT_NE(p.seat1->Last(NetworkTags::Close), nullptr);
    EXPECT_EQ(p.seat1->Last(NetworkTags::RoundEnd), nullptr) << "the lay-offs come first";

    p.seat1->Send(Msg(NetworkTags::LayoffCard).Text("4O"));
    h.Pump();
    ASSERT_EQ(p.seat0->Tags().back(), NetworkTags::LayoffCard);
    EXPECT_EQ(p.seat0->inbox.back().Fields().GetString(), "4O");

    p.seat1->Send(Msg(NetworkTags::FinishLayoffCard));
    h.Pump();
    NetDataReader r0 = p.seat0->Last(NetworkTags::RoundEnd)->Fields();
    EXPECT_EQ(r0.GetInt(), 0);
    EXPECT_TRUE(r0.GetBool());
    EXPECT_EQ(r0.GetInt(), 3);
    // With 4O laid off, seat 1 is left with 12C, 11E, 10B, 9C, 6C and 7E. The 11 and 12 count ten
    // each, so 10 + 10 + 10 + 9 + 6 + 7 = 52. Still holding 4O it would have been 56.
    EXPECT_EQ(r0.GetInt(), 52);
    EXPECT_EQ(r0.GetInt(), 3);
    EXPECT_EQ(r0.GetInt(), 52);
    EXPECT_EQ(r0.GetStringArray(),
              (std::vector<std::string>{"12C", "11E", "10B", "9C", "6C", "7E"}));
    NetDataReader r1 = p.seat1->Last(NetworkTags::RoundEnd)->Fields();
    EXPECT_EQ(r1.GetInt(), 0);
    EXPECT_FALSE(r1.GetBool());
    // The same round from the other side: own points come first, so 52 and 3 change places.
    EXPECT_EQ(r1.GetInt(), 52);
    EXPECT_EQ(r1.GetInt(), 3);
    EXPECT_EQ(p.seat1->Last(NetworkTags::EndMatch), nullptr);

    // Taken after the round's results have arrived, so a GameSetup sent on one player's request
    // alone would show as growth.
    const std::size_t setups = p.seat0->inbox.size();
    p.seat0->Send(Msg(NetworkTags::RoundEnd));
    h.Pump();
    EXPECT_EQ(p.seat0->inbox.size(), setups) << "waits for both players";
    p.seat1->Send(Msg(NetworkTags::RoundEnd));
    h.Pump();
    const Protocol1Setup next0 = ReadProtocol1Setup(*p.seat0->Last(NetworkTags::GameSetup));
    const Protocol1Setup next1 = ReadProtocol1Setup(*p.seat1->Last(NetworkTags::GameSetup));
    EXPECT_TRUE(next0.deals) << "the deal alternates";
    EXPECT_FALSE(next1.deals);
    EXPECT_EQ(next0.round, 2);
    // A new round belongs to the same match, so the game id stays while the deck order and the
    // dealer change.
    EXPECT_EQ(next0.gameId, p.gameId);
    EXPECT_EQ(next0.order, next1.order);
    EXPECT_EQ(h.Server().FindTable(p.gameId)->Turn(), 1) << "the non-dealer moves first";
}

TEST(GameServer, ClosingPhaseIsBoundedByTheTurnLimit) {
    ServerHarness h;
    Pair p = StartMatch(h, 1);
    p.seat0->Send(Msg(NetworkTags::PickDeckCard).Text("4C"));
    p.seat0->Send(Msg(NetworkTags::PlayCard).Text("4C"));
    p.seat1->Send(Msg(NetworkTags::PickDeckCard).Text("5C"));
    p.seat1->Send(Msg(NetworkTags::PlayCard).Text("5C"));
    p.seat0->Send(Msg(NetworkTags::Close).Int(2));
    h.Pump();
    EXPECT_EQ(p.seat0->Last(NetworkTags::RoundEnd), nullptr);
    // Seat 0 closed but sends no FinishClose. Once the limit has passed, the server finishes the
    // closing phase on its own and the round result arrives.
    h.Advance(64s);
    EXPECT_NE(p.seat0->Last(NetworkTags::RoundEnd), nullptr)
        << "a closer that never sends FinishClose does not stall the match";
}

TEST(GameServer, ReshuffleNeedsAnEmptyStockAndTheServersPile) {
    ServerHarness h;
    Pair p = StartMatch(h, 1);
    // The list matches the server's pile, which holds just 3C, so the refusal comes from the stock
    // still having cards.
    p.seat0->Send(Msg(NetworkTags::ShuffleDiscardedCards).Texts({"3C"}));
    h.Pump();
    EXPECT_EQ(ErrorCode(*p.seat1), static_cast<int>(ServerError::ReshuffleNotAllowed));
}

TEST(GameServer, AnswersInfoServer) {
    ServerHarness h;
    StartMatch(h, 1);
    TestClient& c = h.Connect();
    c.Send(Msg(NetworkTags::InfoServer));
    h.Pump();
    ASSERT_EQ(c.Tags().back(), NetworkTags::InfoServer);
    NetDataReader r = c.inbox.back().Fields();
    // Three connected peers, the two players and the one asking; nobody waiting; one match; then
    // the server's name.
    EXPECT_EQ(r.GetInt(), 3);
    EXPECT_EQ(r.GetInt(), 0);
    EXPECT_EQ(r.GetInt(), 1);
    EXPECT_EQ(r.GetString(), "Tolvena");
}

}  // namespace
