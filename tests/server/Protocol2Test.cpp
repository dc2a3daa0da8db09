#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "cards/DeckCatalog.h"
#include "hand/Player.h"
#include "protocol/ServerError.h"
#include "server/ServerHarness.h"
#include "shuffle/ChaCha20Random.h"
#include "shuffle/DeckSeed.h"
#include "table/TableRules.h"
#include "tools/BotMind.h"

namespace {

using namespace std::chrono_literals;
using Ids = std::vector<std::string>;

struct SetupView {
    bool deals = false;
    Ids hand;
    std::string discard;
    std::int32_t stock = 0;
    std::int32_t gameId = 0;
    std::string opponent;
    std::int32_t round = 0;
    std::int32_t total = 0;
    std::int32_t opponentTotal = 0;
    std::string commitment;
    std::int32_t turnSeconds = 0;
};

SetupView ReadSetup(const Received& r) {
    NetDataReader reader = r.Fields();
    SetupView s;
    s.deals = reader.GetBool();
    s.hand = reader.GetStringArray();
    s.discard = reader.GetString();
    s.stock = reader.GetInt();
    s.gameId = reader.GetInt();
    s.opponent = reader.GetString();
    s.round = reader.GetInt();
    s.total = reader.GetInt();
    s.opponentTotal = reader.GetInt();
    s.commitment = reader.GetString();
    s.turnSeconds = reader.GetInt();
    EXPECT_FALSE(reader.Failed());
    return s;
}

struct EndView {
    bool won = false;
    std::int32_t reason = -9;
    std::int32_t total = 0;
    std::int32_t opponentTotal = 0;
    std::int32_t code = -9;
};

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

bool IsHex(const std::string& text, std::size_t digits) {
    return text.size() == digits && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

struct Pair {
    TestClient* seat0;
    TestClient* seat1;
    std::int32_t gameId;
};

// Two protocol-2 players in one match. With the scripted source the decks are in build order
// and seat 1 deals: seat 0 holds 1O-7O, seat 1 8O-12O 1C 2C, 3C is face up, the stock starts
// 4C 5C 6C.
Pair StartMatch(ServerHarness& h) {
    TestClient& a = h.ConnectVersion2();
    TestClient& b = h.ConnectVersion2();
    a.Send(Msg(NetworkTags::Player_Ready).Text("Ana"));
    h.Pump();
    b.Send(Msg(NetworkTags::Player_Ready).Text("Luis"));
    h.Pump();
    const Received* setup = a.Last(NetworkTags::GameSetup);
    return {&a, &b, setup ? ReadSetup(*setup).gameId : 0};
}

GameServerSettings Version2Only() {
    return GameServerSettings{};
}

// --- Version exchange --------------------------------------------------------------------------

struct HelloCase {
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
    Msg hello(NetworkTags::Hello);
    hello.Int(static_cast<std::int32_t>(c.versions.size()));
    for (std::int32_t v : c.versions) {
        hello.Int(v);
    }
    client.Send(hello.Text("tolvena 0.2.0"));
    h.Pump();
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
    TestClient& client = h.ConnectVersion2();
    client.Send(Msg(NetworkTags::Hello).Int(1).Int(2).Text("again"));
    client.Send(Msg(NetworkTags::Hello).Int(0).Text("none"));
    h.Pump();
    EXPECT_TRUE(client.connected);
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
    EXPECT_EQ(h.Server().MatchCount(), 0);
    EXPECT_EQ(h.Server().WaitingCount(), 2);

    TestClient& new2 = h.ConnectVersion2();
    new2.Send(Msg(NetworkTags::Player_Ready).Text("Juan"));
    h.Pump();
    ASSERT_NE(new1.Last(NetworkTags::GameSetup), nullptr);
    EXPECT_EQ(ReadSetup(*new1.Last(NetworkTags::GameSetup)).opponent, "Juan");
    EXPECT_EQ(old1.Last(NetworkTags::GameSetup), nullptr);

    TestClient& old2 = h.Connect();
    old2.Send(Msg(NetworkTags::Player_Ready).Text("Luis"));
    h.Pump();
    ASSERT_NE(old1.Last(NetworkTags::GameSetup), nullptr);
    // A protocol-1 setup carries the whole order.
    NetDataReader r = old1.Last(NetworkTags::GameSetup)->Fields();
    r.GetBool();
    EXPECT_EQ(r.GetStringArray().size(), 50u);
    EXPECT_EQ(h.Server().MatchCount(), 2);
}

// --- Per-seat messages ---------------------------------------------------------------------------

TEST(Protocol2, EachSeatGetsItsOwnDealAndOnlyItsOwnDraws) {
    ServerHarness h(Version2Only());
    Pair p = StartMatch(h);
    for (TestClient* c : {p.seat0, p.seat1}) {
        const auto tags = c->Tags();
        ASSERT_GE(tags.size(), 5u);
        EXPECT_EQ(tags[3], NetworkTags::ResumeToken) << "the token comes before the deal";
        EXPECT_EQ(tags[4], NetworkTags::GameSetup);
        EXPECT_TRUE(IsHex(c->Last(NetworkTags::ResumeToken)->Fields().GetString(), 32));
    }
    EXPECT_NE(p.seat0->Last(NetworkTags::ResumeToken)->Fields().GetString(),
              p.seat1->Last(NetworkTags::ResumeToken)->Fields().GetString());

    const SetupView s0 = ReadSetup(*p.seat0->Last(NetworkTags::GameSetup));
    const SetupView s1 = ReadSetup(*p.seat1->Last(NetworkTags::GameSetup));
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
    Pair p = StartMatch(h);
    const SetupView setup = ReadSetup(*p.seat0->Last(NetworkTags::GameSetup));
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
        EXPECT_EQ(r.GetString(), closed ? "6C" : "");
        EXPECT_EQ(r.GetStringArray(), closerHand);
        EXPECT_TRUE(r.GetBool()) << "a card was laid face down";
        EXPECT_FALSE(r.Failed());
    }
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
        for (int i = 0; i < 4; ++i) {
            (void)r.GetInt();
        }
        (void)r.GetStringArray();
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
    EXPECT_EQ(e0.opponentTotal, 101);
    EXPECT_EQ(e1.total, 101);
    EXPECT_EQ(h.Server().MatchCount(), 0);
}

TEST(Protocol2, ReshuffleSendsTheFaceUpCardAndACount) {
    ServerHarness h(Version2Only());
    Pair p = StartMatch(h);
    // Draw the whole stock, each player throwing back what it drew.
    for (int turn = 0; turn < 35; ++turn) {
        const MatchTable* table = h.Server().FindTable(p.gameId);
        ASSERT_NE(table, nullptr);
        TestClient* mover = table->Turn() == 0 ? p.seat0 : p.seat1;
        mover->Send(Msg(NetworkTags::PickDeckCard));
        h.Pump();
        mover->Send(Msg(NetworkTags::PlayCard).Text(mover->inbox.back().Fields().GetString()));
        h.Advance(1s);
    }
    const MatchTable* table = h.Server().FindTable(p.gameId);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->StockCount(), 0);
    const Ids pile = table->PileIds();
    ASSERT_EQ(pile.size(), 36u);
    TestClient* mover = table->Turn() == 0 ? p.seat0 : p.seat1;
    mover->Send(Msg(NetworkTags::ShuffleDiscardedCards));
    h.Pump();
    for (TestClient* c : {p.seat0, p.seat1}) {
        ASSERT_EQ(c->Tags().back(), NetworkTags::ShuffleDiscardedCards);
        NetDataReader r = c->inbox.back().Fields();
        EXPECT_EQ(r.GetString(), table->PileIds().at(0));
        EXPECT_EQ(r.GetInt(), 35);
        EXPECT_FALSE(r.Failed());
    }
    EXPECT_EQ(table->Reshuffles(), 1);
    EXPECT_EQ(table->StockCount(), 35);
}

// How a match is decided, and against whom; both seats get the same EndMatch.
struct DecisionCase {
    const char* what;
    int loser;
    MatchEnd reason;
    std::int32_t code;
    std::function<void(ServerHarness&, Pair&)> act;
};

class Protocol2Decision : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(Protocol2Decision, DecidesAgainstTheOneWhoCausedIt) {
    const DecisionCase& c = GetParam();
    ServerHarness h(Version2Only());
    Pair p = StartMatch(h);
    ASSERT_NE(p.gameId, 0);
    c.act(h, p);
    h.Pump();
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
                         p.seat0->Send(Msg(NetworkTags::PickDeckCard));
                         h.Pump();
                         p.seat0->Send(Msg(NetworkTags::PlayCard).Text("8O"));
                     }},
        DecisionCase{
            "close_too_early", 0, MatchEnd::Violation, 4,
            [](ServerHarness&, Pair& p) { p.seat0->Send(Msg(NetworkTags::Close).Int(2)); }},
        DecisionCase{"reshuffle_with_stock", 0, MatchEnd::Violation, 6,
                     [](ServerHarness&, Pair& p) {
                         p.seat0->Send(Msg(NetworkTags::ShuffleDiscardedCards));
                     }},
        DecisionCase{"concession", 1, MatchEnd::Concession, -1,
                     [](ServerHarness&, Pair& p) { p.seat1->Send(Msg(NetworkTags::ErrorMatch)); }},
        DecisionCase{"own_time_out", 0, MatchEnd::Time, -1,
                     [](ServerHarness&, Pair& p) {
                         p.seat0->Send(Msg(NetworkTags::TimeExceeded).Int(p.gameId));
                     }},
        DecisionCase{"turn_limit", 0, MatchEnd::Time, -1,
                     [](ServerHarness& h, Pair&) { h.Advance(79s); }},
        DecisionCase{"new_match_asked", 1, MatchEnd::Departure, -1,
                     [](ServerHarness&, Pair& p) {
                         p.seat1->Send(Msg(NetworkTags::Player_Ready).Text("Luis"));
                     }},
        DecisionCase{"not_back_within_grace", 1, MatchEnd::Departure, -1,
                     [](ServerHarness& h, Pair& p) {
                         p.seat1->endpoint->Stop();
                         p.seat1->connected = false;
                         h.Pump();
                         h.Advance(59s);
                         ASSERT_EQ(p.seat0->Tags().back(), NetworkTags::OpponentStatus);
                         h.Advance(1s);
                     }},
        DecisionCase{"dropped_for_flooding", 1, MatchEnd::Violation, -1,
                     [](ServerHarness&, Pair& p) {
                         for (int i = 0; i < 200; ++i) {
                             p.seat1->Send(Msg(NetworkTags::InfoServer));
                         }
                     }}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
