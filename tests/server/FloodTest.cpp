#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "backends/enet/EnetClientEndpoint.h"
#include "backends/enet/EnetFlooder.h"
#include "backends/enet/EnetServerHost.h"
#include "platform/ConnectionKey.h"
#include "protocol/NetDataReader.h"
#include "protocol/NetDataWriter.h"
#include "protocol/NetworkTags.h"
#include "server/GameServer.h"
#include "shuffle/ChaCha20Random.h"

namespace {

using Clock = std::chrono::steady_clock;
const std::string kKey = "llavesecreta\xC3\xA1";

struct Client : NetworkEventHandler {
    bool connected = false;
    bool disconnected = false;
    std::vector<std::int32_t> tags;
    void OnPeerConnected(NetPeerId) override { connected = true; }
    void OnPeerDisconnected(NetPeerId, DisconnectReason) override { disconnected = true; }
    void OnNetworkReceive(NetPeerId, std::span<const std::uint8_t> message) override {
        NetDataReader reader(message);
        tags.push_back(reader.GetInt());
    }
};

template <typename Done>
bool PollUntil(EnetClientEndpoint& endpoint, Client& client, Clock::duration limit, Done done) {
    const auto end = Clock::now() + limit;
    while (!done() && !client.disconnected && Clock::now() < end) {
        endpoint.Poll(client);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// The server on its own thread, as tolvena-server runs it, and a flood beside it; a
// legitimate client connects while the flood is in full swing and asks for a match.
struct FloodRun {
    EnetServerHost host;
    EnetFlooder::Counts sent;
    bool connected = false;
    bool answered = false;
    bool floodStillRunning = false;
    Clock::duration took{};

    void Run(EnetFlooder::Settings flood, std::chrono::seconds length) {
        HostSettings settings;
        settings.bindAddress = "127.0.0.1";
        settings.port = 0;
        settings.key = kKey;
        settings.maxPeers = 32;
        host.SetServiceInterval(std::chrono::milliseconds(1));
        ASSERT_TRUE(host.Start(settings));
        ChaCha20Random random = ChaCha20Random::FromSeed(7);
        GameServerSettings serverSettings;
        serverSettings.offerProtocol1 = true;  // the client below speaks protocol 1
        GameServer server(host, serverSettings, random);
        std::atomic<bool> stopServer{false};
        std::thread serverThread([&] {
            while (!stopServer) {
                host.Poll(server, 10);
                server.Tick();
            }
        });

        flood.port = host.BoundPort();
        EnetFlooder flooder(flood);
        ASSERT_TRUE(flooder.Open());
        std::atomic<bool> stopFlood{false};
        std::thread floodThread([&] { flooder.Run(length, stopFlood); });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the flood in full swing

        EnetClientEndpoint endpoint;
        Client client;
        const auto start = Clock::now();
        const bool started =
            endpoint.Start() && endpoint.Connect("127.0.0.1", host.BoundPort(), kKey);
        connected = started && PollUntil(endpoint, client, std::chrono::seconds(4),
                                         [&] { return client.connected; });
        took = Clock::now() - start;
        if (connected) {
            NetDataWriter ready;
            ready.PutInt(static_cast<std::int32_t>(NetworkTags::Player_Ready));
            (void)ready.PutString("Ana");
            answered = endpoint.Send(ready.Data()) &&
                       PollUntil(endpoint, client, std::chrono::seconds(2), [&] {
                           return std::find(client.tags.begin(), client.tags.end(),
                                            static_cast<std::int32_t>(NetworkTags::Player_Ready)) !=
                                  client.tags.end();
                       });
        }
        floodStillRunning = !stopFlood;
        stopFlood = true;
        floodThread.join();
        endpoint.Stop();
        stopServer = true;
        serverThread.join();
        sent = flooder.Sent();
    }

    void ExpectTheClientGotIn() const {
        EXPECT_TRUE(connected);
        EXPECT_LT(took, std::chrono::seconds(2))
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        EXPECT_TRUE(answered) << "the server answers a connected player during the flood";
        EXPECT_TRUE(floodStillRunning);
    }
};

// Junk datagrams and connect requests that carry a wrong key's hash or none, from eight
// source ports.
TEST(ServerUnderFlood, ALegitimateClientConnectsAndPlaysWithinTwoSeconds) {
    FloodRun run;
    EnetFlooder::Settings flood;
    flood.datagramsPerSecond = 30000;
    run.Run(flood, std::chrono::seconds(8));
    run.ExpectTheClientGotIn();
    // The flood reached the server and was turned away without taking peer slots.
    const EnetServerHost::Counters& seen = run.host.Stats();
    EXPECT_GT(run.sent.wrongKey + run.sent.noKey, 5000u);
    EXPECT_GT(seen.noCookie, 5000u);
    EXPECT_GT(seen.dropped, 1000u);
    EXPECT_LE(seen.refusalsSent, seen.refusedConnects);
}

// Connect requests that never asked for a cookie, from 200 loopback addresses: made-up and
// replayed cookies, none, and the key's hash (refused, since protocol 1 is not served). None
// of them reaches ENet or leaves a record of its address.
TEST(ServerUnderFlood, HalfOpenConnectsFromManyAddressesTakeNoSlotAndNoRecord) {
    FloodRun run;
    EnetFlooder::Settings flood;
    flood.mode = EnetFlooder::Mode::HalfOpen;
    flood.sourceAddresses = 200;
    flood.datagramsPerSecond = 5000;
    flood.keyHash = ConnectionKey::Hash(kKey);
    run.Run(flood, std::chrono::seconds(6));
    run.ExpectTheClientGotIn();
    EXPECT_GT(run.sent.replayedCookie, 200u) << "a real cookie was fetched and replayed";
    EXPECT_GT(run.sent.keyHash, 200u);
    EXPECT_GT(run.sent.madeUpCookie + run.sent.noKey, 500u);
    EXPECT_GT(run.host.Stats().noCookie, 700u);
    EXPECT_GT(run.host.Refusals().Total(DisconnectReason::UnsupportedVersion), 200u);
    EXPECT_EQ(run.host.TrackedAddresses(), 1u) << "only the legitimate client's address";
}

}  // namespace
