/*
 * Plays the opening of a match through GameServer, EnetServerHost and real client endpoints. Each
 * step sends messages and then calls pumpUntil, which polls the host, ticks the server and polls
 * the three clients until the expected effect shows or four seconds pass. The moves are taken from
 * the GameSetup the server sent, so the test does not depend on who deals or how the deck falls.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "backends/enet/EnetClientEndpoint.h"
#include "backends/enet/EnetServerHost.h"
#include "server/ServerHarness.h"
#include "shuffle/ChaCha20Random.h"

namespace {

// The real server logic over ENet on 127.0.0.1: two clients with the key are paired and a few
// moves are relayed; a client with a wrong key never reaches the lobby. Bounded to a few
// seconds per step.
TEST(EnetServer, PairsTwoClientsAndRelaysMoves) {
    EnetServerHost host;
    HostSettings settings;
    settings.bindAddress = "127.0.0.1";
    settings.port = 0;
    // The two escaped bytes are one UTF-8 letter, so the key check is also exercised outside
    // ASCII.
    settings.key = "clave\xC3\xB1prueba";
    ASSERT_TRUE(host.Start(settings));
    ChaCha20Random random = ChaCha20Random::FromSeed(11);
    GameServerSettings serverSettings;
    serverSettings.offerProtocol1 = true;
    GameServer server(host, serverSettings, random);

    TestClient a, b, intruder;
    for (TestClient* c : {&a, &b, &intruder}) {
        c->endpoint = std::make_unique<EnetClientEndpoint>();
        ASSERT_TRUE(c->endpoint->Start());
    }
    ASSERT_TRUE(a.endpoint->Connect("127.0.0.1", host.BoundPort(), settings.key));
    ASSERT_TRUE(b.endpoint->Connect("127.0.0.1", host.BoundPort(), settings.key));
    ASSERT_TRUE(intruder.endpoint->Connect("127.0.0.1", host.BoundPort(), "otra"));

    // The condition is tested after a full pass, so it sees what that pass delivered. False means
    // the time ran out.
    auto pumpUntil = [&](auto done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
        while (std::chrono::steady_clock::now() < deadline) {
            host.Poll(server, 5);
            server.Tick();
            for (TestClient* c : {&a, &b, &intruder}) {
                c->endpoint->Poll(*c);
            }
            if (done()) {
                return true;
            }
        }
        return false;
    };

    ASSERT_TRUE(pumpUntil([&] {
        return a.Last(NetworkTags::Welcome) && b.Last(NetworkTags::Welcome) &&
               !intruder.disconnects.empty();
    }));
    EXPECT_EQ(intruder.disconnects[0], DisconnectReason::WrongKey);
    EXPECT_EQ(server.PeerCount(), 2);

    a.Send(Msg(NetworkTags::Player_Ready).Text("Ana"));
    b.Send(Msg(NetworkTags::Player_Ready).Text("Luis"));
    ASSERT_TRUE(pumpUntil(
        [&] { return a.Last(NetworkTags::GameSetup) && b.Last(NetworkTags::GameSetup); }));

    // Fields are read in wire order, the deal flag before the deck, because the reader advances
    // with each call.
    NetDataReader setup = a.Last(NetworkTags::GameSetup)->Fields();
    const bool aDeals = setup.GetBool();
    const std::vector<std::string> order = setup.GetStringArray();
    ASSERT_EQ(order.size(), 50u);
    TestClient& first = aDeals ? b : a;  // the non-dealer moves first
    TestClient& second = aDeals ? a : b;

    // The deck order gives 0-6 to the non-dealer, 7-13 to the dealer, 14 to the first discard and
    // 15 to the top of the stock. So order[15] is the legal draw and order[0] a card the first
    // player holds.
    first.Send(Msg(NetworkTags::PickDeckCard).Text(order[15]));
    first.Send(Msg(NetworkTags::PlayCard).Text(order[0]));
    // PlayCard was sent after PickDeckCard, so once it is here the earlier message can be read
    // too.
    ASSERT_TRUE(pumpUntil([&] { return second.Last(NetworkTags::PlayCard) != nullptr; }));
    EXPECT_EQ(second.Last(NetworkTags::PickDeckCard)->Fields().GetString(), order[15]);
    EXPECT_EQ(second.Last(NetworkTags::PlayCard)->Fields().GetString(), order[0]);

    // The dealer takes the card just discarded and gives up order[7], the first card of its own
    // hand.
    second.Send(Msg(NetworkTags::PickTableCard).Text(order[0]));
    second.Send(Msg(NetworkTags::PlayCard).Text(order[7]));
    ASSERT_TRUE(pumpUntil([&] { return first.Last(NetworkTags::PlayCard) != nullptr; }));
    EXPECT_EQ(first.Last(NetworkTags::PickTableCard)->Fields().GetString(), order[0]);
    EXPECT_EQ(first.Last(NetworkTags::PlayCard)->Fields().GetString(), order[7]);
    EXPECT_EQ(first.Last(NetworkTags::ErrorMatch), nullptr);

    second.endpoint->Stop();
    ASSERT_TRUE(
        pumpUntil([&] { return first.Last(NetworkTags::On_Player_Disconnected) != nullptr; }));
    EXPECT_EQ(server.MatchCount(), 0);
}

}  // namespace
