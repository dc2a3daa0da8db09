#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "backends/enet/EnetClientEndpoint.h"
#include "backends/enet/EnetFlooder.h"
#include "backends/enet/EnetServerHost.h"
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

// The server on its own thread, as tolvena-server runs it, flooded from eight source ports with
// junk datagrams and with connect requests that carry a wrong key's hash or none.
TEST(ServerUnderFlood, ALegitimateClientConnectsAndPlaysWithinTwoSeconds) {
    EnetServerHost host;
    HostSettings settings;
    settings.bindAddress = "127.0.0.1";
    settings.port = 0;
    settings.key = kKey;
    settings.maxPeers = 32;
    host.SetServiceInterval(std::chrono::milliseconds(1));
    ASSERT_TRUE(host.Start(settings));
    ChaCha20Random random = ChaCha20Random::FromSeed(7);
    GameServerSettings serverSettings;
    serverSettings.offerProtocol1 = true;
    GameServer server(host, serverSettings, random);
    std::atomic<bool> stopServer{false};
    std::thread serverThread([&] {
        while (!stopServer) {
            host.Poll(server, 10);
            server.Tick();
        }
    });

    EnetFlooder::Settings flood;
    flood.port = host.BoundPort();
    flood.datagramsPerSecond = 30000;
    EnetFlooder flooder(flood);
    ASSERT_TRUE(flooder.Open());
    std::atomic<bool> stopFlood{false};
    std::thread floodThread([&] { flooder.Run(std::chrono::seconds(8), stopFlood); });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the flood in full swing

    EnetClientEndpoint endpoint;
    Client client;
    ASSERT_TRUE(endpoint.Start());
    const auto start = Clock::now();
    ASSERT_TRUE(endpoint.Connect("127.0.0.1", host.BoundPort(), kKey));
    const bool connected =
        PollUntil(endpoint, client, std::chrono::seconds(4), [&] { return client.connected; });
    const auto took = Clock::now() - start;
    bool answered = false;
    if (connected) {
        NetDataWriter ready;
        ready.PutInt(static_cast<std::int32_t>(NetworkTags::Player_Ready));
        (void)ready.PutString("Ana");
        ASSERT_TRUE(endpoint.Send(ready.Data()));
        answered = PollUntil(endpoint, client, std::chrono::seconds(2), [&] {
            return std::find(client.tags.begin(), client.tags.end(),
                             static_cast<std::int32_t>(NetworkTags::Player_Ready)) !=
                   client.tags.end();
        });
    }
    const bool floodStillRunning = !stopFlood;
    stopFlood = true;
    floodThread.join();
    endpoint.Stop();
    stopServer = true;
    serverThread.join();

    EXPECT_TRUE(connected);
    EXPECT_LT(took, std::chrono::seconds(2))
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    EXPECT_TRUE(answered) << "the server answers a connected player during the flood";
    EXPECT_TRUE(floodStillRunning);
    // The flood reached the server and was turned away without taking peer slots.
    const EnetServerHost::Counters& seen = host.Stats();
    const EnetFlooder::Counts sent = flooder.Sent();
    EXPECT_GT(sent.wrongKey + sent.noKey, 5000u);
    EXPECT_GT(seen.refusedConnects, 5000u);
    EXPECT_GT(seen.dropped, 1000u);
    EXPECT_LE(seen.refusalsSent, seen.refusedConnects);
}

}  // namespace
