/*
 * Plays protocol 2 against a whole server through test clients and checks the messages each seat
 * receives. Clients queue messages with Send, Pump lets the server handle them, and Advance moves
 * the harness clock; the tests then read the inbox by tag or from its end. StartMatch deals a
 * known deck, so cards and counts can be written out. The groups follow a connection's life:
 * version exchange, moves and decisions, coming back with a token after a drop, and the rematch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "cards/DeckCatalog.h"
#include "hand/Player.h"
#include "platform/Log.h"
#include "protocol/ServerError.h"
#include "server/MatchSetups.h"
#include "shuffle/ChaCha20Random.h"
#include "shuffle/DeckSeed.h"
#include "table/TableRules.h"
#include "tools/BotMind.h"

namespace {

using namespace std::chrono_literals;
using Ids = std::vector<std::string>;

// The -9 defaults match neither reason 0 nor code -1, both of which real results use, so a message
// that was not read cannot pass for one.
struct EndView {
    bool won = false;
    std::int32_t reason = -9;
    std::int32_t total = 0;
    std::int32_t opponentTotal = 0;
    std::int32_t code = -9;
};

// Reads the latest EndMatch, fields in wire order. If there is none, the test is marked failed but
// goes on with the defaults, so callers need no null check.
EndView ReadEnd(const TestClient& client) {
    const Received* r = client.Last(NetworkTags::EndMatch);
    EndView e;
    if (r == nullptr) {
        ADD_FAILURE() << "no EndMatch";
        return e;
    }
    NetDataReader reader = r->Fields();
    e.won = reader.GetBool();
    e.reason = reader.GetInt();
    e.total = reader.GetInt();
    e.opponentTotal = reader.GetInt();
    e.code = reader.GetInt();
    // Checked once after the last read, which covers a message too short for any of the fields
    // above.
    EXPECT_FALSE(reader.Failed());
    return e;
}

// Protocol 2 sends every result as EndMatch.
void ExpectNoProtocol1Endings(const TestClient& client) {
    for (const Received& r : client.inbox) {
        EXPECT_NE(r.tag, NetworkTags::On_Player_Disconnected);
        EXPECT_NE(r.tag, NetworkTags::TimeExceeded);
        EXPECT_NE(r.tag, NetworkTags::ErrorMatch);
    }
}

// Accepts lowercase digits only and an exact length: 32 for resume tokens, 64 for seed
// commitments.
bool IsHex(const std::string& text, std::size_t digits) {
    return text.size() == digits && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Default settings do not offer protocol 1, whereas a ServerHarness built without settings does.
// Tests that need both versions use the latter.
GameServerSettings Version2Only() {
    return GameServerSettings{};
}

// --- Version exchange --------------------------------------------------------------------------

struct HelloCase {
    // Also becomes the test's name through the generator below, so it may hold only letters,
    // digits and underscores.
    const char* what;
    bool offerProtocol1;
    std::vector<std::int32_t> versions;
    std::int32_t chosen;  // 0: refused
};

class HelloExchange : public ::testing::TestWithParam<HelloCase> {};

TEST_P(HelloExchange, AnswersTheHighestCommonVersionOrRefuses) {
    const HelloCase& c = GetParam();
    GameServerSettings settings;
    settings.offerProtocol1 = c.offerProtocol1;
    ServerHarness h(settings);
    TestClient& client = h.Connect();
    // The greeting is a count, that many version numbers, then the program's text.
    Msg hello(NetworkTags::Hello);
    hello.Int(static_cast<std::int32_t>(c.versions.size()));
    for (std::int32_t v : c.versions) {
        hello.Int(v);
    }
    client.Send(hello.Text("tolvena 0.2.0"));
    h.Pump();
    // A refusal is a Refused message and a disconnect, with no Hello. There is no answer to read
    // after it, hence the early return.
    if (c.chosen == 0) {
        const Received* refused = client.Last(NetworkTags::Refused);
        ASSERT_NE(refused, nullptr);
        EXPECT_EQ(refused->Fields().GetInt(), 0);
        EXPECT_EQ(client.Last(NetworkTags::Hello), nullptr);
        ASSERT_FALSE(client.disconnects.empty());
        EXPECT_EQ(client.disconnects.back(), DisconnectReason::UnsupportedVersion);
        return;
    }
    const Received* answer = client.Last(NetworkTags::Hello);
    ASSERT_NE(answer, nullptr);
    NetDataReader r = answer->Fields();
    EXPECT_EQ(r.GetInt(), c.chosen);
    EXPECT_EQ(r.GetString(), "Tolvena");
    EXPECT_TRUE(client.connected);
}

// {1, 2} and {2, 1} both give 2, so the client's order carries no preference. {1} is accepted only
// while the server offers protocol 1, and {3, 7} shares nothing with it.
INSTANTIATE_TEST_SUITE_P(Cases, HelloExchange,
                         ::testing::Values(HelloCase{"only_2", false, {2}, 2},
                                           HelloCase{"both_prefers_2", true, {1, 2}, 2},
                                           HelloCase{"both_in_any_order", false, {2, 1}, 2},
                                           HelloCase{"only_1_offered", true, {1}, 1},
                                           HelloCase{"only_1_not_offered", false, {1}, 0},
                                           HelloCase{"unknown_versions", true, {3, 7}, 0}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(Protocol2, ClientWithoutHelloIsRefusedUnlessProtocol1IsOffered) {
    ServerHarness h(Version2Only());
    TestClient& old = h.Connect();
    old.Send(Msg(NetworkTags::Player_Ready).Text("Ana"));
    h.Pump();
    // A client that skipped Hello is answered in protocol 1 terms, with ErrorMatch, and is dropped
    // before it can enter the waiting list.
    const Received* error = old.Last(NetworkTags::ErrorMatch);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->Fields().GetInt(), static_cast<int>(ServerError::UnsupportedVersion));
    ASSERT_FALSE(old.disconnects.empty());
    EXPECT_EQ(old.disconnects.back(), DisconnectReason::UnsupportedVersion);
    EXPECT_EQ(h.Server().WaitingCount(), 0);
}

TEST(Protocol2, MalformedOrRepeatedHelloIsAViolation) {
    GameServerSettings settings;
    settings.maxViolations = 3;
    ServerHarness h(settings);
    // ConnectVersion2 has already exchanged versions, so a well-formed second Hello is the first
    // violation and the empty version list the second. The limit is 3, so the client is still
    // connected until the third.
    TestClient& client = h.ConnectVersion2();
    client.Send(Msg(NetworkTags::Hello).Int(1).Int(2).Text("again"));
    client.Send(Msg(NetworkTags::Hello).Int(0).Text("none"));
    h.Pump();
    EXPECT_TRUE(client.connected);
    // Announces 17 versions and carries none of them. As the third violation it ends the
    // connection.
    client.Send(Msg(NetworkTags::Hello).Int(17));
    h.Pump();
    EXPECT_FALSE(client.connected);
    ASSERT_FALSE(client.disconnects.empty());
    EXPECT_EQ(client.disconnects.back(), DisconnectReason::ProtocolViolation);

    TestClient& fresh = h.Connect();
    fresh.Send(Msg(NetworkTags::Hello).Int(17));
    fresh.Send(Msg(NetworkTags::Hello).Int(2).Int(2));  // the program text is missing
    h.Pump();
    EXPECT_EQ(fresh.Last(NetworkTags::Hello), nullptr);
}

TEST(Protocol2, PlayersArePairedOnlyWithTheirOwnVersion) {
    ServerHarness h;  // offers protocol 1 too
    TestClient& old1 = h.Connect();
    TestClient& new1 = h.ConnectVersion2();
    old1.Send(Msg(NetworkTags::Player_Ready).Text("Ana"));
    new1.Send(Msg(NetworkTags::Player_Ready).Text("Eva"));
    h.Pump();
    // Two players are waiting but speak different versions, so no match starts and both stay in
    // the queue.
    EXPECT_EQ(h.Server().MatchCount(), 0);
    EXPECT_EQ(h.Server().WaitingCount(), 2);

    TestClient& new2 = h.ConnectVersion2();
    new2.Send(Msg(NetworkTags::Player_Ready).Text("Juan"));
    h.Pump();
    ASSERT_NE(new1.Last(NetworkTags::GameSetup), nullptr);
    EXPECT_EQ(ReadProtocol2Setup(*new1.Last(NetworkTags::GameSetup)).opponent, "Juan");
    EXPECT_EQ(old1.Last(NetworkTags::GameSetup), nullptr);

    TestClient& old2 = h.Connect();
    old2.Send(Msg(NetworkTags::Player_Ready).Text("Luis"));
    h.Pump();
    ASSERT_NE(old1.Last(NetworkTags::GameSetup), nullptr);
    // A protocol-1 setup carries the whole order.
    NetDataReader r = old1.Last(NetworkTags::GameSetup)->Fields();
    // The first field is read only to get past it: fields come in wire order, and the deck follows
    // the dealer flag.
    r.GetBool();
    EXPECT_EQ(r.GetStringArray().size(), 50u);
    EXPECT_EQ(h.Server().MatchCount(), 2);
}

// --- Per-seat messages ---------------------------------------------------------------------------

TEST(Protocol2, EachSeatGetsItsOwnDealAndOnlyItsOwnDraws) {
    ServerHarness h(Version2Only());
    Pair p = StartMatch(h, 2);
    for (TestClient* c : {p.seat0, p.seat1}) {
        // Looks at positions in the inbox, not just at presence: a player has to hold its token
        // before the deal, or a drop right after the deal would leave it no way back.
        const auto tags = c->Tags();
        ASSERT_GE(tags.size(), 5u);
        EXPECT_EQ(tags[3], NetworkTags::ResumeToken) << "the token comes before the deal";
        EXPECT_EQ(tags[4], NetworkTags::GameSetup);
        EXPECT_TRUE(IsHex(c->Last(NetworkTags::ResumeToken)->Fields().GetString(), 32));
    }
    EXPECT_NE(p.seat0->Last(NetworkTags::ResumeToken)->Fields().GetString(),
              p.seat1->Last(NetworkTags::ResumeToken)->Fields().GetString());

    const Protocol2Setup s0 = ReadProtocol2Setup(*p.seat0->Last(NetworkTags::GameSetup));
    const Protocol2Setup s1 = ReadProtocol2Setup(*p.seat1->Last(NetworkTags::GameSetup));
    EXPECT_FALSE(s0.deals);
    EXPECT_TRUE(s1.deals);
    EXPECT_EQ(s0.hand, (Ids{"1O", "2O", "3O", "4O", "5O", "6O", "7O"}));
    EXPECT_EQ(s1.hand, (Ids{"8O", "9O", "10O", "11O", "12O", "1C", "2C"}));
    EXPECT_EQ(s0.discard, "3C");
    EXPECT_EQ(s1.discard, "3C");
    EXPECT_EQ(s0.stock, 35);
    EXPECT_EQ(s0.opponent, "Luis");
    EXPECT_EQ(s1.opponent, "Ana");
    EXPECT_EQ(s0.round, 1);
    EXPECT_EQ(s0.gameId, s1.gameId);
    EXPECT_TRUE(IsHex(s0.commitment, 64));
    EXPECT_EQ(s0.commitment, s1.commitment);
    EXPECT_EQ(s0.turnSeconds, 60);

    // The sizes are noted before the draw to show that each seat gets exactly one message for it:
    // the drawer sees 4C, the other seat an empty text.
    const std::size_t before0 = p.seat0->inbox.size();
    const std::size_t before1 = p.seat1->inbox.size();
    p.seat0->Send(Msg(NetworkTags::PickDeckCard));
    h.Pump();
    ASSERT_EQ(p.seat0->inbox.size(), before0 + 1);
    EXPECT_EQ(p.seat0->inbox.back().bytes, Msg(NetworkTags::PickDeckCard).Text("4C").Bytes());
    ASSERT_EQ(p.seat1->inbox.size(), before1 + 1);
    EXPECT_EQ(p.seat1->inbox.back().bytes, Msg(NetworkTags::PickDeckCard).Text("").Bytes());

    p.seat0->Send(Msg(NetworkTags::PlayCard).Text("1O"));
    p.seat1->Send(Msg(NetworkTags::PickTableCard).Text("1O"));
    h.Pump();
    EXPECT_EQ(p.seat1->inbox[before1 + 1].bytes, Msg(NetworkTags::PlayCard).Text("1O").Bytes());
    EXPECT_EQ(p.seat0->inbox.back().bytes, Msg(NetworkTags::PickTableCard).Text("1O").Bytes());
    // A card named in a protocol-2 draw is ignored: the server draws the top of its stock.
    p.seat1->Send(Msg(NetworkTags::PlayCard).Text("2C"));
    // 4C has already been drawn, so 5C is now on top of the stock, and that is what seat 0 gets
    // although it named 12B.
    p.seat0->Send(Msg(NetworkTags::PickDeckCard).Text("12B"));
    h.Pump();
    EXPECT_EQ(p.seat0->inbox.back().bytes, Msg(NetworkTags::PickDeckCard).Text("5C").Bytes());
    ExpectNoProtocol1Endings(*p.seat0);
}

// Seat 0 closes Tolvena with eight cards: the close card goes only to the closer, the other seat
// learns that a card was laid; RoundEnd reveals the seed of the commitment; the match is decided
// on points for both.
TEST(Protocol2, CloseHidesTheCloseCardAndRoundEndRevealsTheSeed) {
    ServerHarness h(Version2Only());
    Pair p = StartMatch(h, 2);
    const Protocol2Setup setup = ReadProtocol2Setup(*p.seat0->Last(NetworkTags::GameSetup));
    // Seat 0 holds the run 1O to 7O from the deal. Both seats throw back what they draw, and seat
    // 0 then draws 6C as an eighth card, which becomes the close card.
    p.seat0->Send(Msg(NetworkTags::PickDeckCard));
    p.seat0->Send(Msg(NetworkTags::PlayCard).Text("4C"));
    p.seat1->Send(Msg(NetworkTags::PickDeckCard));
    p.seat1->Send(Msg(NetworkTags::PlayCard).Text("5C"));
    p.seat0->Send(Msg(NetworkTags::PickDeckCard));  // 6C
    p.seat0->Send(Msg(NetworkTags::Close).Int(2));
    h.Pump();
    const Ids closerHand = {"1O", "2O", "3O", "4O", "5O", "6O", "7O"};
    for (TestClient* c : {p.seat0, p.seat1}) {
        const Received* close = c->Last(NetworkTags::Close);
        ASSERT_NE(close, nullptr);
        NetDataReader r = close->Fields();
        EXPECT_EQ(r.GetInt(), 2);
        const bool closed = r.GetBool();
        EXPECT_EQ(closed, c == p.seat0);
        // The other seat gets an empty text in place of the card, while the last flag still tells
        // it that one was laid.
        EXPECT_EQ(r.GetString(), closed ? "6C" : "");
        EXPECT_EQ(r.GetStringArray(), closerHand);
        EXPECT_TRUE(r.GetBool()) << "a card was laid face down";
        EXPECT_FALSE(r.Failed());
    }
    // Only the closer finishes. This close waits for no lay-offs: FinishLayoffCard, RoundEnd and
    // EndMatch follow at once, although seat 1 has sent nothing.
    p.seat0->Send(Msg(NetworkTags::FinishClose));
    h.Pump();
    for (TestClient* c : {p.seat0, p.seat1}) {
        const auto tags = c->Tags();
        ASSERT_GE(tags.size(), 3u);
        EXPECT_EQ(tags[tags.size() - 3], NetworkTags::FinishLayoffCard);
        EXPECT_EQ(tags[tags.size() - 2], NetworkTags::RoundEnd);
        EXPECT_EQ(tags[tags.size() - 1], NetworkTags::EndMatch);
        NetDataReader r = c->Last(NetworkTags::RoundEnd)->Fields();
        EXPECT_EQ(r.GetInt(), 2);
        EXPECT_EQ(r.GetBool(), c == p.seat0);
        // Four numbers and a list of texts come before the seed and are skipped to reach it.
        for (int i = 0; i < 4; ++i) {
            (void)r.GetInt();
        }
        (void)r.GetStringArray();
        // The commitment went out with the deal and the seed only now. Deriving the same
        // commitment from the seed shows each player that the shuffle was fixed before the first
        // move.
        const auto seed = DeckSeed::FromHex(r.GetString());
        ASSERT_TRUE(seed.has_value());
        EXPECT_EQ(DeckSeed::ToHex(DeckSeed::Commitment(*seed)), setup.commitment);
        ExpectNoProtocol1Endings(*c);
    }
    const EndView e0 = ReadEnd(*p.seat0);
    const EndView e1 = ReadEnd(*p.seat1);
    EXPECT_TRUE(e0.won);
    EXPECT_FALSE(e1.won);
    EXPECT_EQ(e0.reason, 0);
    EXPECT_EQ(e0.code, -1);
    // Seat 1 ends on 101, past 100, so one round decides the match. Code -1 goes with a result
    // that no refused move caused.
    EXPECT_EQ(e0.opponentTotal, 101);
    EXPECT_EQ(e1.total, 101);
    EXPECT_EQ(h.Server().MatchCount(), 0);
}

TEST(Protocol2, ReshuffleSendsTheFaceUpCardAndACount) {
    ServerHarness h(Version2Only());
    Pair p = StartMatch(h, 2);
    // Draw the whole stock, each player throwing back what it drew.
    for (int turn = 0; turn < 35; ++turn) {
        // Looked up again each turn, because the table is gone as soon as a match is decided; a
        // refused move would show here as a null pointer.
        const MatchTable* table = h.Server().FindTable(p.gameId);
        ASSERT_NE(table, nullptr);
        TestClient* mover = table->Turn() == 0 ? p.seat0 : p.seat1;
        mover->Send(Msg(NetworkTags::PickDeckCard));
        h.Pump();
        // After the pump the mover's last message is its own draw with the card named. The other
        // seat's copy has an empty text, so the card can be read only from the mover's inbox.
        mover->Send(Msg(NetworkTags::PlayCard).Text(mover->inbox.back().Fields().GetString()));
        h.Advance(1s);
    }
    const MatchTable* table = h.Server().FindTable(p.gameId);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->StockCount(), 0);
    // The face-up card and 35 discards make 36: one stays up after the reshuffle and 35 go back to
    // the stock.
    const Ids pile = table->PileIds();
    ASSERT_EQ(pile.size(), 36u);
    TestClient* mover = table->Turn() == 0 ? p.seat0 : p.seat1;
    mover->Send(Msg(NetworkTags::ShuffleDiscardedCards));
    h.Pump();
    for (TestClient* c : {p.seat0, p.seat1}) {
        ASSERT_EQ(c->Tags().back(), NetworkTags::ShuffleDiscardedCards);
        NetDataReader r = c->inbox.back().Fields();
        // Both seats learn the new face-up card and how many cards the stock has, but not their
        // order.
        EXPECT_EQ(r.GetString(), table->PileIds().at(0));
        EXPECT_EQ(r.GetInt(), 35);
        EXPECT_FALSE(r.Failed());
    }
    EXPECT_EQ(table->Reshuffles(), 1);
    EXPECT_EQ(table->StockCount(), 35);
}

// How a match is decided, and against whom; both seats get the same EndMatch.
struct DecisionCase {
    // Names the test case, so the same limits on characters apply as in HelloCase.
    const char* what;
    int loser;
    MatchEnd reason;
    // The number of the ServerError for a refused move, -1 for the other decisions.
    std::int32_t code;
    // Runs on a freshly dealt match with seat 0 to move. The test pumps once more afterwards, so
    // an action may end with a Send.
    std::function<void(ServerHarness&, Pair&)> act;
};

class Protocol2Decision : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(Protocol2Decision, DecidesAgainstTheOneWhoCausedIt) {
    const DecisionCase& c = GetParam();
    ServerHarness h(Version2Only());
    Pair p = StartMatch(h, 2);
    ASSERT_NE(p.gameId, 0);
    c.act(h, p);
    h.Pump();
    // A decided match is removed at once, so its table can no longer be found.
    EXPECT_EQ(h.Server().FindTable(p.gameId), nullptr);
    // Every seat still connected gets the decision (the loser may be gone).
    for (int seat = 0; seat < 2; ++seat) {
        const TestClient& client = seat == 0 ? *p.seat0 : *p.seat1;
        if (seat == c.loser && !client.connected) {
            continue;
        }
        const EndView e = ReadEnd(client);
        EXPECT_EQ(e.won, seat != c.loser) << "seat " << seat;
        EXPECT_EQ(e.reason, static_cast<std::int32_t>(c.reason));
        EXPECT_EQ(e.code, c.code);
        ExpectNoProtocol1Endings(client);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Protocol2Decision,
    ::testing::Values(
        DecisionCase{
            "draw_out_of_turn", 1, MatchEnd::Violation, 1,
            [](ServerHarness&, Pair& p) { p.seat1->Send(Msg(NetworkTags::PickDeckCard)); }},
        DecisionCase{"discard_not_held", 0, MatchEnd::Violation, 3,
                     [](ServerHarness& h, Pair& p) {
                         // The draw comes first so that seat 0 has eight cards and the discard
                         // fails only because 8O is in seat 1's hand.
                         p.seat0->Send(Msg(NetworkTags::PickDeckCard));
                         h.Pump();
                         p.seat0->Send(Msg(NetworkTags::PlayCard).Text("8O"));
                     }},
        DecisionCase{
            "close_too_early", 0, MatchEnd::Violation, 4,
            [](ServerHarness&, Pair& p) { p.seat0->Send(Msg(NetworkTags::Close).Int(2)); }},
        DecisionCase{"reshuffle_with_stock", 0, MatchEnd::Violation, 6,
                     [](ServerHarness&, Pair& p) {
                         // All 35 cards are still in the stock, and a reshuffle is allowed only
                         // once it is empty.
                         p.seat0->Send(Msg(NetworkTags::ShuffleDiscardedCards));
                     }},
        DecisionCase{"concession", 1, MatchEnd::Concession, -1,
                     [](ServerHarness&, Pair& p) { p.seat1->Send(Msg(NetworkTags::ErrorMatch)); }},
        DecisionCase{"own_time_out", 0, MatchEnd::Time, -1,
                     [](ServerHarness&, Pair& p) {
                         // A client that reports its own time as run out loses by it, without the
                         // server's clock having to expire.
                         p.seat0->Send(Msg(NetworkTags::TimeExceeded).Int(p.gameId));
                     }},
        DecisionCase{"turn_limit", 0, MatchEnd::Time, -1,
                     [](ServerHarness& h, Pair&) { h.Advance(79s); }},
        DecisionCase{"new_match_asked", 1, MatchEnd::Departure, -1,
                     [](ServerHarness&, Pair& p) {
                         // Asking for a new match while one is running gives up the current one.
                         // The connection stays open, so seat 1 gets its EndMatch as well.
                         p.seat1->Send(Msg(NetworkTags::Player_Ready).Text("Luis"));
                     }},
        DecisionCase{"not_back_within_grace", 1, MatchEnd::Departure, -1,
                     [](ServerHarness& h, Pair& p) {
                         p.seat1->endpoint->Stop();
                         // Set by hand so that the check above skips this seat, which can receive
                         // nothing more.
                         p.seat1->connected = false;
                         h.Pump();
                         // The grace is 60 s: after 59 s the opponent's last message is still the
                         // status, and one second more decides the match.
                         h.Advance(59s);
                         ASSERT_EQ(p.seat0->Tags().back(), NetworkTags::OpponentStatus);
                         h.Advance(1s);
                     }},
        DecisionCase{"dropped_for_flooding", 1, MatchEnd::Violation, -1,
                     [](ServerHarness&, Pair& p) {
                         // 200 messages in a single batch exceed the rate limit. The decision is a
                         // violation, yet its code is -1, since no move was refused.
                         for (int i = 0; i < 200; ++i) {
                             p.seat1->Send(Msg(NetworkTags::InfoServer));
                         }
                     }}),
    [](const auto& info) { return std::string(info.param.what); });

// --- Reconnect -----------------------------------------------------------------------------------

struct SeatViewFields {
    std::int32_t gameId = 0;
    std::string opponent;
    std::int32_t round = 0;
    bool deals = false;
    std::int32_t total = 0;
    std::int32_t opponentTotal = 0;
    std::string commitment;
    std::int32_t turnSeconds = 0;
    std::int32_t reshuffles = 0;
    Ids hand;
    std::int32_t opponentCards = 0;
    Ids pile;
    std::int32_t stock = 0;
    std::int32_t discards = 0;
    std::int32_t opponentDiscards = 0;
    bool yourTurn = false;
    std::int32_t millisecondsLeft = 0;
};

// Reads the fields in wire order, so the lines must keep the order in which the server writes
// them. The counts of discards and cards refer to the seat that receives the view and to its
// opponent.
SeatViewFields ReadSeatView(const Received& m) {
    NetDataReader r = m.Fields();
    SeatViewFields v;
    v.gameId = r.GetInt();
    v.opponent = r.GetString();
    v.round = r.GetInt();
    v.deals = r.GetBool();
    v.total = r.GetInt();
    v.opponentTotal = r.GetInt();
    v.commitment = r.GetString();
    v.turnSeconds = r.GetInt();
    v.reshuffles = r.GetInt();
    v.hand = r.GetStringArray();
    v.opponentCards = r.GetInt();
    v.pile = r.GetStringArray();
    v.stock = r.GetInt();
    v.discards = r.GetInt();
    v.opponentDiscards = r.GetInt();
    v.yourTurn = r.GetBool();
    v.millisecondsLeft = r.GetInt();
    EXPECT_FALSE(r.Failed());
    return v;
}

// The latest token counts, because a rematch issues a new one. Without any token the result is an
// empty string.
std::string TokenOf(const TestClient& client) {
    const Received* r = client.Last(NetworkTags::ResumeToken);
    return r == nullptr ? std::string() : r->Fields().GetString();
}

// State 1 means the opponent is away, with the milliseconds of grace it has left; state 0 means it
// is back.
std::pair<std::int32_t, std::int32_t> Status(const Received& m) {
    NetDataReader r = m.Fields();
    const std::int32_t state = r.GetInt();
    return {state, r.GetInt()};
}

// A new connection of a player who comes back with its token.
TestClient& Resume(ServerHarness& h, const std::string& token) {
    // The version exchange comes first, as Resume exists only in protocol 2. The harness owns the
    // client, so the reference holds as long as the harness does.
    TestClient& client = h.ConnectVersion2();
    client.Send(Msg(NetworkTags::Resume).Text(token));
    h.Pump();
    return client;
}

void ExpectResumed(const TestClient& client, bool resumed) {
    const Received* answer = client.Last(NetworkTags::Resume);
    ASSERT_NE(answer, nullptr);
    NetDataReader r = answer->Fields();
    EXPECT_EQ(r.GetBool(), resumed);
    // The text is empty exactly when the seat was given back; a refusal carries some text.
    EXPECT_EQ(r.GetString().empty(), resumed);
}

TEST(Reconnect, PlayerToMoveDropsItsClockPausesAndRunsOnWithTheTimeItHad) {
    ServerHarness h(Version2Only());
    Pair p = StartMatch(h, 2);
    const Protocol2Setup setup = ReadProtocol2Setup(*p.seat0->Last(NetworkTags::GameSetup));
    const std::string token = TokenOf(*p.seat0);
    // The first turn has more time than the 60 s announced in the setup; 78 - 10 = 68 s remain
    // when the player drops.
    h.Advance(10s);  // of the first turn's 78 s
    p.seat0->endpoint->Stop();
    h.Pump();
    ASSERT_EQ(p.seat1->Tags().back(), NetworkTags::OpponentStatus);
    EXPECT_EQ(Status(p.seat1->inbox.back()), std::make_pair(1, 60000));

    // Stays inside the 60 s of grace. The pause shows in the view below: 68000 ms are left, not 18
    // or 28 s.
    h.Advance(50s);  // paused: 28 s of the turn would be left otherwise
    ASSERT_NE(h.Server().FindTable(p.gameId), nullptr);
    TestClient& back = Resume(h, token);
    ExpectResumed(back, true);
    ASSERT_EQ(back.Tags().back(), NetworkTags::SeatView);
    const SeatViewFields v = ReadSeatView(back.inbox.back());
    EXPECT_EQ(v.gameId, p.gameId);
    EXPECT_EQ(v.opponent, "Luis");
    EXPECT_EQ(v.round, 1);
    EXPECT_FALSE(v.deals);
    EXPECT_EQ(v.commitment, setup.commitment);
    EXPECT_EQ(v.turnSeconds, 60);
    EXPECT_EQ(v.reshuffles, 0);
    EXPECT_EQ(v.hand, setup.hand);
    EXPECT_EQ(v.opponentCards, 7);
    EXPECT_EQ(v.pile, Ids{"3C"});
    EXPECT_EQ(v.stock, 35);
    EXPECT_EQ(v.discards, 0);
    EXPECT_EQ(v.opponentDiscards, 0);
    EXPECT_TRUE(v.yourTurn);
    EXPECT_EQ(v.millisecondsLeft, 68000);
    ASSERT_EQ(p.seat1->Tags().back(), NetworkTags::OpponentStatus);
    EXPECT_EQ(Status(p.seat1->inbox.back()).first, 0);

    // 67 of the 68 s pass and the match still stands. Two more go past the end, and the player who
    // came back loses on time.
    h.Advance(67s);
    EXPECT_NE(h.Server().FindTable(p.gameId), nullptr);
    h.Advance(2s);
    EXPECT_EQ(h.Server().FindTable(p.gameId), nullptr);
    const EndView e = ReadEnd(back);
    EXPECT_FALSE(e.won);
    EXPECT_EQ(e.reason, static_cast<std::int32_t>(MatchEnd::Time));
}

TEST(Reconnect, OpponentPlaysOnAndTheViewHoldsWhatTheDroppedSeatMissed) {
    ServerHarness h(Version2Only());
    Pair p = StartMatch(h, 2);
    const std::string token = TokenOf(*p.seat1);
    p.seat1->endpoint->Stop();
    h.Pump();
    // The seat that is still connected can finish its turn while the other is away.
    p.seat0->Send(Msg(NetworkTags::PickDeckCard));
    p.seat0->Send(Msg(NetworkTags::PlayCard).Text("1O"));
    h.Pump();
    // The turn passed to the seat that is away: its clock does not run.
    h.Advance(59s);
    ASSERT_NE(h.Server().FindTable(p.gameId), nullptr);
    TestClient& back = Resume(h, token);
    ExpectResumed(back, true);
    // One draw leaves 34 cards in the stock, and 1O lies on 3C. The returning seat has a full 63
    // s, since its turn began while it was away.
    const SeatViewFields v = ReadSeatView(*back.Last(NetworkTags::SeatView));
    EXPECT_EQ(v.hand, (Ids{"8O", "9O", "10O", "11O", "12O", "1C", "2C"}));
    EXPECT_EQ(v.pile, (Ids{"3C", "1O"}));
    EXPECT_EQ(v.stock, 34);
    EXPECT_EQ(v.opponentCards, 7);
    EXPECT_EQ(v.discards, 0);
    EXPECT_EQ(v.opponentDiscards, 1);
    EXPECT_TRUE(v.yourTurn);
    EXPECT_EQ(v.millisecondsLeft, 63000);
    EXPECT_EQ(back.Last(NetworkTags::PlayCard), nullptr) << "missed moves are in the view";

    // Shows that the view matches the table: the returning seat takes the discard it missed, and
    // the opponent is told.
    back.Send(Msg(NetworkTags::PickTableCard).Text("1O"));
    h.Pump();
    EXPECT_EQ(p.seat0->inbox.back().bytes, Msg(NetworkTags::PickTableCard).Text("1O").Bytes());
}

TEST(Reconnect, NewConnectionTakesTheSeatOverFromTheOldOne) {
    ServerHarness h(Version2Only());
    Pair p = StartMatch(h, 2);
    // The first connection is still open here, so this is a takeover and not a return after a
    // drop. The old connection is closed and the match goes on.
    TestClient& second = Resume(h, TokenOf(*p.seat0));
    ExpectResumed(second, true);
    ASSERT_FALSE(p.seat0->disconnects.empty());
    EXPECT_EQ(p.seat0->disconnects.back(), DisconnectReason::Closed);
    EXPECT_NE(h.Server().FindTable(p.gameId), nullptr) << "the takeover is no departure";
    EXPECT_NE(p.seat1->Tags().back(), NetworkTags::EndMatch);
    // The new connection really holds the seat: it draws in seat 0's turn and is told the card.
    second.Send(Msg(NetworkTags::PickDeckCard));
    h.Pump();
    EXPECT_EQ(second.inbox.back().bytes, Msg(NetworkTags::PickDeckCard).Text("4C").Bytes());
}

TEST(Reconnect, UnknownOrSpentTokensAreRefusedAndThePlayerStaysInTheLobby) {
    ServerHarness h(Version2Only());
    Pair p = StartMatch(h, 2);
    const std::string token = TokenOf(*p.seat0);
    // It has the right length and digits but was not issued, so it is the lookup that fails and
    // not the format.
    TestClient& stranger = Resume(h, std::string(32, 'a'));
    ExpectResumed(stranger, false);
    p.seat1->Send(Msg(NetworkTags::ErrorMatch));  // concedes: the match is over
    h.Pump();
    // This token was real, but the match has ended and a token is worth nothing after the result
    // was delivered.
    TestClient& late = Resume(h, token);
    ExpectResumed(late, false);
    late.Send(Msg(NetworkTags::Player_Ready).Text("Ana"));
    h.Pump();
    EXPECT_EQ(late.Tags().back(), NetworkTags::Player_Ready);
    // A protocol-1 session has no Resume.
    ServerHarness h1;
    // A default harness offers protocol 1, and a client that skips Hello becomes a protocol-1
    // session. Its Resume gets no answer.
    TestClient& old = h1.Connect();
    old.Send(Msg(NetworkTags::Player_Ready).Text("Ana"));
    old.Send(Msg(NetworkTags::Resume).Text(token));
    h1.Pump();
    EXPECT_EQ(old.Last(NetworkTags::Resume), nullptr);
}

// One draw from the stock and one discard each, then seat 1 drops and seat 0 closes; seat 1's
// token.
std::string CloseWhileSeat1IsAway(ServerHarness& h, Pair& p, const std::string& discard0,
                                  const std::string& discard1, std::int32_t closeType) {
    p.seat0->Send(Msg(NetworkTags::PickDeckCard));
    p.seat0->Send(Msg(NetworkTags::PlayCard).Text(discard0));
    p.seat1->Send(Msg(NetworkTags::PickDeckCard));
    p.seat1->Send(Msg(NetworkTags::PlayCard).Text(discard1));
    // Seat 1's discard has to be handled before its endpoint stops, or the turn would not come
    // back to seat 0 for the close.
    h.Pump();
    const std::string token = TokenOf(*p.seat1);
    p.seat1->endpoint->Stop();
    // Lets the server notice the drop first, so that the close takes place while seat 1 is away.
    h.Pump();
    p.seat0->Send(Msg(NetworkTags::Close).Int(closeType));
    p.seat0->Send(Msg(NetworkTags::FinishClose));
    h.Pump();
    return token;
}

// Seat 0 knocks while seat 1 is away: back, seat 1 gets the table as before the close and then
// the close itself, lays off and the round is scored.
TEST(Reconnect, AfterACloseTheViewIsFromBeforeItAndTheCloseIsSentAgain) {
    ServerHarness h(Version2Only());
    // The script and the stacked deck have to be in place before StartMatch, which deals from
    // them.
    h.random.script = {77, 1};
    h.random.ScriptDeck(DeckWith({"1O", "2O", "3O", "4C", "4E", "4B", "3B"},
                                 {"4O", "12C", "11E", "10B", "9C", "6C", "7E"}, "12E",
                                 {"8O", "1C"}));
    Pair p = StartMatch(h, 2);
    // Seat 0 has 1O 2O 3O and 4C 4E 4B with only 3B loose, so it may knock. Each seat throws back
    // the card it draws, 8O and 1C, which leaves both hands as dealt.
    const std::string token = CloseWhileSeat1IsAway(h, p, "8O", "1C", 0);
    ASSERT_EQ(p.seat0->Last(NetworkTags::RoundEnd), nullptr) << "waits for the lay-offs";

    TestClient& back = Resume(h, token);
    ExpectResumed(back, true);
    const auto tags = back.Tags();
    ASSERT_GE(tags.size(), 2u);
    EXPECT_EQ(tags[tags.size() - 2], NetworkTags::SeatView);
    EXPECT_EQ(tags.back(), NetworkTags::Close);
    // The view stops before the close so that the client can apply the Close that follows it, just
    // as it would have live. Both discards are already on the pile.
    const SeatViewFields v = ReadSeatView(*back.Last(NetworkTags::SeatView));
    EXPECT_EQ(v.hand, (Ids{"4O", "12C", "11E", "10B", "9C", "6C", "7E"}));
    EXPECT_EQ(v.pile, (Ids{"12E", "8O", "1C"}));
    EXPECT_EQ(v.opponentDiscards, 1);
    EXPECT_EQ(v.discards, 1);
    NetDataReader close = back.Last(NetworkTags::Close)->Fields();
    EXPECT_EQ(close.GetInt(), 0);
    EXPECT_FALSE(close.GetBool());

    // 4O extends the closer's run 1O 2O 3O. The closer finished earlier, so this seat's finish is
    // the last thing the scoring waits for.
    back.Send(Msg(NetworkTags::LayoffCard).Text("4O"));
    back.Send(Msg(NetworkTags::FinishLayoffCard));
    h.Pump();
    EXPECT_EQ(p.seat0->Last(NetworkTags::LayoffCard)->Fields().GetString(), "4O");
    ASSERT_NE(back.Last(NetworkTags::RoundEnd), nullptr);
    ASSERT_NE(p.seat0->Last(NetworkTags::RoundEnd), nullptr);
}

TEST(Reconnect, TokensNeverReachTheLog) {
    std::vector<std::string> lines;
    Log::SetSink([&lines](LogLevel, std::string_view line) { lines.emplace_back(line); });
    // Level and sink are global. The old level is kept so that later tests log as before.
    const LogLevel level = Log::Level();
    Log::SetLevel(LogLevel::Debug);
    {
        ServerHarness h(Version2Only());
        Pair p = StartMatch(h, 2);
        const std::string token = TokenOf(*p.seat0);
        p.seat0->endpoint->Stop();
        h.Pump();
        Resume(h, token);
        // The token still works a second time because the match is running, and it now takes the
        // seat from the first returned connection.
        Resume(h, token);  // a takeover
        // Far more than the turn allows, so seat 0 loses on time and the decision gets its log
        // line.
        h.Advance(200s);
        Log::SetLevel(level);
        // The sink refers to the local vector, so it is removed before the ASSERTs, any of which
        // could leave the test early.
        Log::SetSink(nullptr);
        ASSERT_FALSE(token.empty());
        ASSERT_FALSE(lines.empty());
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find(token), std::string::npos) << line;
        }
        const auto decided = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("decided by time against seat 0") != std::string::npos;
        });
        EXPECT_EQ(decided, 1) << "one line for the decided match";
    }
}

// --- Rematch -------------------------------------------------------------------------------------

std::int32_t RematchState(const TestClient& client) {
    // State 0 means the opponent asks, 1 that the rematch is off, and -1 stands for no message at
    // all.
    const Received* r = client.Last(NetworkTags::Rematch);
    return r == nullptr ? -1 : r->Fields().GetInt();
}

// A match decided at once: seat 1 concedes.
Pair DecidedMatch(ServerHarness& h) {
    // The returned pair keeps the old match's id, so a later match can be told apart from it, and
    // both clients stay connected.
    Pair p = StartMatch(h, 2);
    p.seat1->Send(Msg(NetworkTags::ErrorMatch));
    h.Pump();
    return p;
}

TEST(Rematch, BothAskingWithinTheLimitStartsANewMatch) {
    ServerHarness h(Version2Only());
    Pair p = DecidedMatch(h);
    const std::string oldToken = TokenOf(*p.seat0);
    h.Advance(10s);
    p.seat1->Send(Msg(NetworkTags::Rematch));
    h.Pump();
    EXPECT_EQ(RematchState(*p.seat0), 0) << "the opponent asks";
    EXPECT_EQ(h.Server().MatchCount(), 0);
    // 10 + 19 = 29 s after the decision is still in time; the next test asks after 31 s and is too
    // late.
    h.Advance(19s);
    p.seat0->Send(Msg(NetworkTags::Rematch));
    h.Pump();
    ASSERT_EQ(h.Server().MatchCount(), 1);
    for (TestClient* c : {p.seat0, p.seat1}) {
        const auto tags = c->Tags();
        ASSERT_GE(tags.size(), 2u);
        EXPECT_EQ(tags[tags.size() - 2], NetworkTags::ResumeToken);
        EXPECT_EQ(tags.back(), NetworkTags::GameSetup);
        // A rematch is a new match and not a further round: round 1, totals at 0, another id and a
        // new token.
        const Protocol2Setup s = ReadProtocol2Setup(c->inbox.back());
        EXPECT_EQ(s.round, 1);
        EXPECT_NE(s.gameId, p.gameId);
        EXPECT_EQ(s.total, 0);
    }
    EXPECT_NE(TokenOf(*p.seat0), oldToken);
}

TEST(Rematch, ItIsOffPastTheLimitOrWhenOneAsksForANewMatchOrLeaves) {
    {
        ServerHarness h(Version2Only());
        Pair p = DecidedMatch(h);
        p.seat0->Send(Msg(NetworkTags::Rematch));
        h.Pump();
        // Seat 0 asked in time, but the offer does not outlive the limit: seat 1's request gets
        // state 1 and starts nothing.
        h.Advance(31s);
        p.seat1->Send(Msg(NetworkTags::Rematch));
        h.Pump();
        EXPECT_EQ(RematchState(*p.seat1), 1) << "too late";
        EXPECT_EQ(h.Server().MatchCount(), 0);
    }
    {
        ServerHarness h(Version2Only());
        Pair p = DecidedMatch(h);
        p.seat0->Send(Msg(NetworkTags::Rematch));
        // Asking for a new match turns the rematch down and puts seat 1 in the queue. Seat 0 is
        // told, its next request changes nothing, and only seat 1 is waiting.
        p.seat1->Send(Msg(NetworkTags::Player_Ready).Text("Luis"));
        h.Pump();
        EXPECT_EQ(RematchState(*p.seat0), 1);
        p.seat0->Send(Msg(NetworkTags::Rematch));
        h.Pump();
        EXPECT_EQ(h.Server().MatchCount(), 0);
        EXPECT_EQ(h.Server().WaitingCount(), 1);
    }
    {
        ServerHarness h(Version2Only());
        Pair p = DecidedMatch(h);
        // A dropped connection also ends the offer: the remaining player is told without having
        // asked.
        p.seat1->endpoint->Stop();
        h.Pump();
        EXPECT_EQ(RematchState(*p.seat0), 1);
    }
}

// Seat 0 closes Tolvena without jokers while seat 1 is away, which ends the match: back within
// the grace, seat 1 still gets the close and the result; past it, the token is spent.
TEST(Reconnect, AMatchThatEndedAfterACloseIsReplayedToTheSeatThatWasAway) {
    for (const bool late : {false, true}) {
        SCOPED_TRACE(late ? "past the grace" : "within the grace");
        ServerHarness h(Version2Only());
        Pair p = StartMatch(h, 2);
        const std::string token = CloseWhileSeat1IsAway(h, p, "4C", "5C", 2);
        // Seat 0 closed with its seven cards 1O to 7O, which needs no lay-offs, so the match is
        // over before seat 1 returns. Only the result is still kept for its token.
        ASSERT_EQ(h.Server().MatchCount(), 0);
        // One second to either side of the 60 s grace, which runs on although the match has ended.
        h.Advance(late ? 61s : 59s);

        TestClient& back = Resume(h, token);
        ExpectResumed(back, !late);
        if (late) {
            continue;
        }
        const auto tags = back.Tags();
        ASSERT_GE(tags.size(), 5u);
        // The replay has the order of the live messages, with the view from before the close in
        // front, so the client can play the ending through.
        EXPECT_EQ(std::vector<NetworkTags>(tags.end() - 5, tags.end()),
                  (std::vector<NetworkTags>{NetworkTags::SeatView, NetworkTags::Close,
                                            NetworkTags::FinishLayoffCard, NetworkTags::RoundEnd,
                                            NetworkTags::EndMatch}));
        const EndView e = ReadEnd(back);
        EXPECT_FALSE(e.won);
        EXPECT_EQ(e.reason, 0);
        EXPECT_EQ(e.total, 101);
        // Told once: the token is spent, and the player is in the lobby.
        ExpectResumed(Resume(h, token), false);
        // After the replay the player can ask for a new match on the same connection.
        back.Send(Msg(NetworkTags::Player_Ready).Text("Luis"));
        h.Pump();
        EXPECT_EQ(back.Tags().back(), NetworkTags::Player_Ready);
    }
}

}  // namespace
