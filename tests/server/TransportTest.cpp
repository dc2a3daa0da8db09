/*
 * Drives the transport through its interface, first over the in-memory loopback network and then
 * over ENet sockets on 127.0.0.1. Connecting and sending only start the work; the results come out
 * as events when the tests poll, and a Recorder keeps them for the checks. PumpUntil polls the
 * host and its clients in turn until a condition holds, so a test needs no thread of its own for
 * either side. RawEnetClient speaks ENet directly and never presents the key, which lets the later
 * tests look at the gate in front of the handshake.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <enet/enet.h>

#include <optional>

#include "backends/enet/ConnectCookie.h"
#include "backends/enet/EnetClientEndpoint.h"
#include "backends/enet/EnetLibrary.h"
#include "backends/enet/EnetServerHost.h"
#include "platform/ConnectionKey.h"
#include "platform/LoopbackNetwork.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Records every event it is given.
struct Recorder : NetworkEventHandler {
    // The lists only grow, so a size of 1 after several polls means one such event since the
    // recorder was made, not one in the last poll.
    std::vector<NetPeerId> connected;
    std::vector<std::pair<NetPeerId, DisconnectReason>> disconnected;
    std::vector<std::pair<NetPeerId, Bytes>> received;

    void OnPeerConnected(NetPeerId peer) override { connected.push_back(peer); }
    void OnPeerDisconnected(NetPeerId peer, DisconnectReason reason) override {
        disconnected.emplace_back(peer, reason);
    }
    void OnNetworkReceive(NetPeerId peer, std::span<const std::uint8_t> message) override {
        // The span is just a view of the message, so the bytes are copied to be compared after the
        // poll has returned.
        received.emplace_back(peer, Bytes(message.begin(), message.end()));
    }
};

const std::string kKey = "llavesecreta\xC3\xA1";  // 12 characters, 13 bytes

TEST(ConnectionKey, HashDependsOnEveryByteAndMatchesIsExact) {
    EXPECT_EQ(ConnectionKey::Hash(kKey), ConnectionKey::Hash(kKey));
    // The two keys differ in their last byte alone, A1 against A9, so a hash that stopped short of
    // the end would fail here.
    EXPECT_NE(ConnectionKey::Hash(kKey), ConnectionKey::Hash("llavesecreta\xC3\xA9"));
    EXPECT_NE(ConnectionKey::Hash(""), ConnectionKey::Hash("a"));
    EXPECT_TRUE(ConnectionKey::Matches(kKey, kKey));
    // The first 12 bytes are the key without its two-byte last character: a true prefix must not
    // match, and neither must the key with a byte added.
    EXPECT_FALSE(ConnectionKey::Matches(kKey.substr(0, 12), kKey));
    EXPECT_FALSE(ConnectionKey::Matches(kKey + "x", kKey));
    EXPECT_FALSE(ConnectionKey::Matches("x", ""));
    EXPECT_FALSE(ConnectionKey::Matches("", "x"));
    EXPECT_TRUE(ConnectionKey::Matches("", ""));
}

TEST(LoopbackNetwork, ConnectsSendsBothWaysAndReportsDisconnects) {
    LoopbackNetwork net;
    auto host = net.CreateHost();
    HostSettings settings;
    settings.key = kKey;
    settings.maxPeers = 2;
    ASSERT_TRUE(host->Start(settings));

    auto client = net.CreateClient();
    ASSERT_TRUE(client->Start());
    // A true result says that the attempt was started. Whether it was accepted shows up as an
    // event in the polls below.
    ASSERT_TRUE(client->Connect("127.0.0.1", settings.port, kKey));
    Recorder hostEvents, clientEvents;
    host->Poll(hostEvents, 0);
    client->Poll(clientEvents);
    ASSERT_EQ(hostEvents.connected.size(), 1u);
    ASSERT_EQ(clientEvents.connected, std::vector<NetPeerId>{NetworkEndpoint::ServerPeer});

    const NetPeerId peer = hostEvents.connected[0];
    ASSERT_TRUE(client->Send(Bytes{1, 2, 3}));
    ASSERT_TRUE(host->Send(peer, Bytes{9}));
    host->Poll(hostEvents, 0);
    client->Poll(clientEvents);
    ASSERT_EQ(hostEvents.received.size(), 1u);
    EXPECT_EQ(hostEvents.received[0].second, (Bytes{1, 2, 3}));
    ASSERT_EQ(clientEvents.received.size(), 1u);
    EXPECT_EQ(clientEvents.received[0].second, (Bytes{9}));

    // The reason given here must reach the client unchanged on its next poll, and from then on the
    // client's Send returns false.
    host->Disconnect(peer, DisconnectReason::Flooding);
    client->Poll(clientEvents);
    ASSERT_EQ(clientEvents.disconnected.size(), 1u);
    EXPECT_EQ(clientEvents.disconnected[0].second, DisconnectReason::Flooding);
    EXPECT_FALSE(client->Send(Bytes{1}));
    host->Poll(hostEvents, 0);
    EXPECT_TRUE(hostEvents.disconnected.empty()) << "a host-side disconnect makes no host event";
}

// A handler that stops its endpoint while the poll delivers.
TEST(LoopbackNetwork, HandlerMayStopTheEndpointDuringPoll) {
    LoopbackNetwork net;
    auto host = net.CreateHost();
    HostSettings settings;
    settings.key = kKey;
    ASSERT_TRUE(host->Start(settings));
    auto client = net.CreateClient();
    ASSERT_TRUE(client->Start());
    ASSERT_TRUE(client->Connect("127.0.0.1", settings.port, kKey));
    Recorder hostEvents;
    host->Poll(hostEvents, 0);
    // Both messages are sent before the client's first poll, so they wait behind its connect
    // event. That poll therefore still has work queued when the handler stops the endpoint.
    ASSERT_TRUE(host->Send(hostEvents.connected.at(0), Bytes{1}));
    ASSERT_TRUE(host->Send(hostEvents.connected.at(0), Bytes{2}));

    // Records the connect and then stops the endpoint from inside its own Poll. The endpoint
    // pointer has to be set before polling, as the handler uses it unchecked.
    struct Stopper : Recorder {
        NetworkEndpoint* endpoint = nullptr;
        void OnPeerConnected(NetPeerId peer) override {
            Recorder::OnPeerConnected(peer);
            endpoint->Stop();
        }
    } stopper;
    stopper.endpoint = client.get();
    client->Poll(stopper);
    EXPECT_EQ(stopper.connected.size(), 1u);
    EXPECT_TRUE(stopper.received.empty()) << "nothing is delivered after the stop";
    EXPECT_FALSE(client->IsRunning());
    // The stop must also reach the other side: the host sees the client's own stop as a
    // disconnect, unlike one that the host asks for itself.
    host->Poll(hostEvents, 0);
    ASSERT_EQ(hostEvents.disconnected.size(), 1u);
}

TEST(LoopbackNetwork, RefusesWrongKeyFullHostAndMissingHost) {
    LoopbackNetwork net;
    auto host = net.CreateHost();
    HostSettings settings;
    settings.key = kKey;
    settings.maxPeers = 1;
    ASSERT_TRUE(host->Start(settings));

    struct Case {
        std::string key;
        int port;
        DisconnectReason expected;
    };
    // Takes the single slot. The host is not polled before the refusals below, so the slot must
    // count as taken without the host having handled the connect event.
    auto first = net.CreateClient();
    ASSERT_TRUE(first->Start());
    ASSERT_TRUE(first->Connect("127.0.0.1", settings.port, kKey));
    // The order of the checks matters for the first case: the host is already full, yet a wrong
    // key is reported as WrongKey and not as ServerFull.
    for (const Case& c : {Case{"otra", settings.port, DisconnectReason::WrongKey},
                          Case{kKey, settings.port, DisconnectReason::ServerFull},
                          Case{kKey, settings.port + 1, DisconnectReason::ConnectFailed}}) {
        auto client = net.CreateClient();
        ASSERT_TRUE(client->Start());
        // Even a connect that will be refused returns true. The refusal comes with the poll, as a
        // disconnect that has no connect before it.
        ASSERT_TRUE(client->Connect("127.0.0.1", c.port, c.key));
        Recorder events;
        client->Poll(events);
        EXPECT_TRUE(events.connected.empty());
        ASSERT_EQ(events.disconnected.size(), 1u);
        EXPECT_EQ(events.disconnected[0].second, c.expected);
    }
    Recorder hostEvents;
    // This is the host's first poll, so events from all the attempts above would show up here
    // together.
    host->Poll(hostEvents, 0);
    EXPECT_EQ(hostEvents.connected.size(), 1u) << "refused clients never reach the host";
}

// Polls both sides until `done` or the time runs out (bounded: at most about three seconds).
template <typename Done>
bool PumpUntil(NetworkHost& host, Recorder& hostEvents, std::vector<NetworkEndpoint*> clients,
               std::vector<Recorder*> clientEvents, Done done) {
    // Uses the steady clock, so a change of the system time can neither cut the wait short nor
    // stretch it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < deadline) {
        host.Poll(hostEvents, 5);
        // Client i reports to recorder i, so both lists need the same length and order.
        for (std::size_t i = 0; i < clients.size(); ++i) {
            clients[i]->Poll(*clientEvents[i]);
        }
        // Asked after a full round, so even a condition that already holds costs one poll of each
        // side, and what that round delivered is counted.
        if (done()) {
            return true;
        }
    }
    return false;
}

TEST(EnetTransport, KeyAcceptedMessagesFlowAndWrongKeyRefused) {
    EnetServerHost host;
    HostSettings settings;
    settings.bindAddress = "127.0.0.1";
    // Port 0 lets the system pick a free port, so tests do not clash over a number. The clients
    // must then ask BoundPort for the real one.
    settings.port = 0;
    settings.key = kKey;
    settings.maxPeers = 8;
    ASSERT_TRUE(host.Start(settings));
    ASSERT_GT(host.BoundPort(), 0);

    EnetClientEndpoint good, bad;
    ASSERT_TRUE(good.Start());
    ASSERT_TRUE(bad.Start());
    ASSERT_TRUE(good.Connect("127.0.0.1", host.BoundPort(), kKey));
    // Same length as the right key with one letter changed, so the refusal cannot come from the
    // length.
    ASSERT_TRUE(bad.Connect("127.0.0.1", host.BoundPort(), "llavesecretx\xC3\xA1"));

    Recorder hostEvents, goodEvents, badEvents;
    ASSERT_TRUE(PumpUntil(host, hostEvents, {&good, &bad}, {&goodEvents, &badEvents}, [&] {
        return !goodEvents.connected.empty() && !badEvents.disconnected.empty();
    }));
    EXPECT_TRUE(badEvents.connected.empty());
    EXPECT_EQ(badEvents.disconnected[0].second, DisconnectReason::WrongKey);
    // Both clients have their outcome by now, but the host reports one peer: the refused one must
    // not reach the handler.
    ASSERT_EQ(hostEvents.connected.size(), 1u);

    const NetPeerId peer = hostEvents.connected[0];
    ASSERT_TRUE(good.Send(Bytes{7, 0, 0, 0}));
    ASSERT_TRUE(good.Send(Bytes{8, 0, 0, 0}));
    ASSERT_TRUE(host.Send(peer, Bytes{2, 0, 0, 0}));
    ASSERT_TRUE(PumpUntil(host, hostEvents, {&good}, {&goodEvents}, [&] {
        // Exact counts are waited for, so the checks below can index the lists without running
        // past their ends.
        return hostEvents.received.size() == 2 && goodEvents.received.size() == 1;
    }));
    EXPECT_EQ(hostEvents.received[0].second, (Bytes{7, 0, 0, 0}));
    EXPECT_EQ(hostEvents.received[1].second, (Bytes{8, 0, 0, 0})) << "ordered delivery";
    EXPECT_EQ(goodEvents.received[0].second, (Bytes{2, 0, 0, 0}));

    host.Disconnect(peer, DisconnectReason::ProtocolViolation);
    ASSERT_TRUE(PumpUntil(host, hostEvents, {&good}, {&goodEvents},
                          [&] { return !goodEvents.disconnected.empty(); }));
    EXPECT_EQ(goodEvents.disconnected[0].second, DisconnectReason::ProtocolViolation);
}

TEST(EnetTransport, CapsConnectionsPerAddress) {
    EnetServerHost host;
    HostSettings settings;
    settings.bindAddress = "127.0.0.1";
    settings.port = 0;
    settings.key = kKey;
    settings.peersPerAddress = 1;
    ASSERT_TRUE(host.Start(settings));
    EnetClientEndpoint first, second;
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());
    Recorder hostEvents, firstEvents, secondEvents;
    ASSERT_TRUE(first.Connect("127.0.0.1", host.BoundPort(), kKey));
    ASSERT_TRUE(PumpUntil(host, hostEvents, {&first}, {&firstEvents},
                          [&] { return !firstEvents.connected.empty(); }));
    ASSERT_TRUE(second.Connect("127.0.0.1", host.BoundPort(), kKey));
    ASSERT_TRUE(PumpUntil(host, hostEvents, {&first, &second}, {&firstEvents, &secondEvents},
                          [&] { return !secondEvents.disconnected.empty(); }));
    EXPECT_EQ(secondEvents.disconnected[0].second, DisconnectReason::TooManyFromAddress);
    EXPECT_TRUE(firstEvents.disconnected.empty());
    EXPECT_EQ(hostEvents.connected.size(), 1u);
}

// A bare ENet host that never sends the key, built by hand, for what the gate does with a
// connect of the given data.
class RawEnetClient {
  public:
    // The server must be started already, since its port is read here, and must outlive this
    // object, which keeps a reference to it. The ENet host is bound to no fixed address and has
    // room for one peer with two channels.
    explicit RawEnetClient(EnetServerHost& server) : server_(server) {
        EnetLibrary::Acquire();
        host_ = enet_host_create(nullptr, 1, 2, 0, 0);
        enet_address_set_host_ip(&address_, "127.0.0.1");
        address_.port = static_cast<enet_uint16>(server.BoundPort());
    }
    ~RawEnetClient() {
        // The reverse of the constructor: the host goes first, while the library is still held.
        enet_host_destroy(host_);
        EnetLibrary::Release();
    }
    // Asks for a cookie from this host's socket, as the client endpoint does.
    std::optional<std::uint32_t> FetchCookie() {
        const ConnectCookie::Request request = ConnectCookie::MakeRequest(77);
        // ENetBuffer serves sending and receiving alike and so takes a non-const pointer. Sending
        // only reads the bytes, which makes the cast harmless.
        ENetBuffer out{const_cast<std::uint8_t*>(request.data()), request.size()};
        // Sent through the ENet host's own socket but outside its protocol. The cookie is bound to
        // the sender's address and port, so it is of use only if Connect later goes out from the
        // same socket.
        enet_socket_send(host_->socket, &address_, &out, 1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < deadline) {
            // Nothing else polls the server while this loop runs, so without this call the request
            // would stay unanswered.
            server_.Poll(events, 5);
            std::uint8_t data[64];
            ENetBuffer in{data, sizeof data};
            ENetAddress from{};
            // ENet makes its host sockets non-blocking, so this returns 0 when nothing has arrived
            // and the loop goes on. The request is sent once; if no answer comes within two
            // seconds the result is empty.
            const int length = enet_socket_receive(host_->socket, &from, &in, 1);
            if (length > 0) {
                const auto answer =
                    ConnectCookie::ParseAnswer({data, static_cast<std::size_t>(length)});
                if (answer && answer->nonce == 77) {
                    return answer->cookie;
                }
            }
        }
        return std::nullopt;
    }
    // What the client side saw. The disconnect holds the number ENet delivered with the event,
    // which the tests compare with a DisconnectReason; it stays empty if the limit passed without
    // a disconnect, which is how a silent server shows. A refused connect can have a disconnect
    // while connected is still false.
    struct Outcome {
        bool connected = false;
        std::optional<enet_uint32> disconnect;
    };
    // Connects with `data` and serves both sides until a disconnect or `limit`.
    Outcome Connect(std::uint32_t data, std::chrono::milliseconds limit) {
        // ENet carries this number to the server inside the connect itself, so the server can
        // judge it before a connection exists.
        enet_host_connect(host_, &address_, 2, data);
        Outcome outcome;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!outcome.disconnect && std::chrono::steady_clock::now() < deadline) {
            server_.Poll(events, 5);
            ENetEvent event;
            // A zero time-out drains what is there without waiting, so the server gets its next
            // poll soon.
            while (enet_host_service(host_, &event, 0) > 0) {
                if (event.type == ENET_EVENT_TYPE_CONNECT) {
                    outcome.connected = true;
                } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                    outcome.disconnect = event.data;
                } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    // ENet hands a received packet over to the caller, who has to free it.
                    enet_packet_destroy(event.packet);
                }
            }
        }
        return outcome;
    }
    // What the server reported while this client polled it, not what the client saw. An empty
    // connected list here next to a true Outcome::connected means that ENet connected but the key
    // was not accepted.
    Recorder events;

  private:
    EnetServerHost& server_;
    ENetHost* host_ = nullptr;
    ENetAddress address_{};
};

// Settings for a host that is reachable on this machine only, on a free port and with the shared
// key. Whatever is not set here keeps its default, and tests change single fields before Start.
HostSettings LoopbackSettings() {
    HostSettings settings;
    settings.bindAddress = "127.0.0.1";
    settings.port = 0;
    settings.key = kKey;
    return settings;
}

TEST(EnetTransport, ClientThatNeverPresentsTheKeyIsDropped) {
    EnetServerHost host;
    HostSettings settings = LoopbackSettings();
    // Far below the three seconds given to Connect, so the drop comes from the handshake time-out
    // and the loop does not run out first.
    settings.handshakeTimeoutMs = 200;
    ASSERT_TRUE(host.Start(settings));
    RawEnetClient raw(host);
    const auto cookie = raw.FetchCookie();
    ASSERT_TRUE(cookie.has_value());
    const RawEnetClient::Outcome outcome = raw.Connect(*cookie, std::chrono::seconds(3));
    EXPECT_TRUE(outcome.connected);
    EXPECT_EQ(
        outcome.disconnect,
        std::optional<enet_uint32>(static_cast<enet_uint32>(DisconnectReason::HandshakeTimeout)));
    // ENet connected, yet the handler must not hear of the peer, as it never presented the key.
    EXPECT_TRUE(raw.events.connected.empty());
    EXPECT_EQ(host.Refusals().Total(DisconnectReason::HandshakeTimeout), 1u);
}

// Only a connect with a valid cookie for its sender reaches ENet; one with the key's hash
// (a protocol-1 client) only when the host admits those.
TEST(EnetTransport, ConnectsWithoutAValidCookieNeverReachEnet) {
    enum class Data { KeyHash, Forged, OtherSocketsCookie };
    struct Case {
        const char* what;
        Data data;
        bool legacy;
        bool connected;
        // Empty means that the server must stay silent, not that it refuses without a reason.
        std::optional<DisconnectReason> refusal;
    };
    // The same data gets a different answer depending on legacy. The key's hash is told
    // UnsupportedVersion when such clients are not served; when they are, it gets through and then
    // times out for want of the key. A made-up number is met with silence in the first setting and
    // with WrongKey in the second.
    const Case cases[] = {
        {"the key's hash", Data::KeyHash, false, false, DisconnectReason::UnsupportedVersion},
        {"the key's hash, protocol 1 served", Data::KeyHash, true, true,
         DisconnectReason::HandshakeTimeout},
        {"a made-up cookie", Data::Forged, false, false, std::nullopt},
        {"a made-up cookie, protocol 1 served", Data::Forged, true, false,
         DisconnectReason::WrongKey},
        {"the cookie of another port", Data::OtherSocketsCookie, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        EnetServerHost host;
        HostSettings settings = LoopbackSettings();
        settings.handshakeTimeoutMs = 200;
        settings.legacyConnects = c.legacy;
        ASSERT_TRUE(host.Start(settings));
        RawEnetClient raw(host);
        // Stays as it is for the two key-hash cases; the branches below replace it for the others.
        std::uint32_t data = ConnectionKey::Hash(kKey);
        if (c.data == Data::Forged) {
            data = 0x12345678;
        } else if (c.data == Data::OtherSocketsCookie) {
            // Gets a genuine cookie from the same server, but for its own socket. The connect
            // below goes out from raw's socket, so the port is what makes the cookie invalid.
            RawEnetClient other(host);
            const auto cookie = other.FetchCookie();
            ASSERT_TRUE(cookie.has_value());
            data = *cookie;
        }
        // Longer than the 200 ms handshake time-out, so that case can finish, and shorter than
        // ENet's own default time-out of at least five seconds, so an unanswered connect ends with
        // no disconnect event.
        const RawEnetClient::Outcome outcome = raw.Connect(data, std::chrono::milliseconds(800));
        EXPECT_EQ(outcome.connected, c.connected) << c.what;
        if (c.refusal) {
            EXPECT_EQ(outcome.disconnect,
                      std::optional<enet_uint32>(static_cast<enet_uint32>(*c.refusal)))
                << c.what;
        } else {
            EXPECT_FALSE(outcome.disconnect.has_value()) << c.what << ": no answer at all";
            // At least one, not exactly one, because ENet resends a connect that gets no answer.
            EXPECT_GE(host.Stats().noCookie, 1u) << c.what;
            EXPECT_EQ(host.PendingCount(), 0) << c.what;
            EXPECT_EQ(host.TrackedAddresses(), 0u) << c.what << ": nothing kept";
        }
    }
}

// The cookie request is resent until the server answers; with no server at all the connect
// fails once the connect time-out has passed.
TEST(EnetTransport, ClientResendsTheCookieRequestUntilAnsweredOrTimedOut) {
    // The probe binds a free port just to learn its number. Its scope must end before the real
    // host starts, so that the port is free again.
    int port = 0;
    {
        EnetServerHost probe;
        ASSERT_TRUE(probe.Start(LoopbackSettings()));
        port = probe.BoundPort();
    }
    EnetClientEndpoint late, never;
    never.SetDisconnectTimeout(600);
    ASSERT_TRUE(late.Start());
    ASSERT_TRUE(never.Start());
    ASSERT_TRUE(late.Connect("127.0.0.1", port, kKey));
    // A neighbouring port, on which the test starts no server. If port is 65535, the next number
    // would be out of range, so 65534 is taken.
    ASSERT_TRUE(never.Connect("127.0.0.1", port + 1 == 65536 ? port - 1 : port + 1, kKey));
    Recorder lateEvents, neverEvents;
    const auto start = std::chrono::steady_clock::now();
    // Both clients spend 400 ms without a server. That is long enough for the first request of
    // late to be lost, and short of the 600 ms after which never has to give up.
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(400)) {
        late.Poll(lateEvents);
        never.Poll(neverEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EnetServerHost host;  // comes up after the first request was lost
    HostSettings settings = LoopbackSettings();
    // The port that late has been asking all along. It is not told to connect again, so getting in
    // depends on a resent request.
    settings.port = port;
    ASSERT_TRUE(host.Start(settings));
    Recorder hostEvents;
    EXPECT_TRUE(PumpUntil(host, hostEvents, {&late, &never}, {&lateEvents, &neverEvents}, [&] {
        return !lateEvents.connected.empty() && !neverEvents.disconnected.empty();
    }));
    EXPECT_EQ(lateEvents.connected.size(), 1u);
    ASSERT_EQ(neverEvents.disconnected.size(), 1u);
    EXPECT_EQ(neverEvents.disconnected[0].second, DisconnectReason::ConnectFailed);
    EXPECT_TRUE(neverEvents.connected.empty());
}

// Connects with the key's hash prove nothing about their address: their handshakes may hold a
// quarter of the slots, and a client with a cookie still gets in.
TEST(EnetTransport, KeyHashConnectsHoldAtMostAQuarterOfTheSlots) {
    EnetServerHost host;
    HostSettings settings = LoopbackSettings();
    settings.legacyConnects = true;
    settings.maxPeers = 8;
    ASSERT_TRUE(host.Start(settings));
    // Held by pointer because a growing vector would otherwise copy the clients, and two
    // destructors would then destroy one ENet host. Keeping them alive also keeps their handshakes
    // open while the next one tries.
    std::vector<std::unique_ptr<RawEnetClient>> raw;
    std::vector<RawEnetClient::Outcome> outcomes;
    for (int i = 0; i < 3; ++i) {
        raw.push_back(std::make_unique<RawEnetClient>(host));
        outcomes.push_back(
            raw.back()->Connect(ConnectionKey::Hash(kKey), std::chrono::milliseconds(300)));
    }
    // A quarter of 8 slots is 2, so the first two are let through and the third is told
    // ServerFull, although six slots are still free.
    EXPECT_TRUE(outcomes[0].connected);
    EXPECT_TRUE(outcomes[1].connected);
    EXPECT_FALSE(outcomes[2].connected);
    EXPECT_EQ(outcomes[2].disconnect,
              std::optional<enet_uint32>(static_cast<enet_uint32>(DisconnectReason::ServerFull)));
    EnetClientEndpoint client;
    ASSERT_TRUE(client.Start());
    ASSERT_TRUE(client.Connect("127.0.0.1", host.BoundPort(), kKey));
    Recorder hostEvents, clientEvents;
    EXPECT_TRUE(PumpUntil(host, hostEvents, {&client}, {&clientEvents},
                          [&] { return !clientEvents.connected.empty(); }));
}

// A message over the limit ends the connection with a reason on both sides, instead of
// leaving the session stuck on fragments ENet will not take.
TEST(EnetTransport, PacketOverTheLimitDisconnectsWithItsReason) {
    // The limit is 4096 bytes: that size still passes and 4097 does not. All three sizes are above
    // ENet's usual MTU of about 1400 bytes, so each message travels in fragments.
    struct Case {
        std::size_t bytes;
        bool refused;
    };
    for (const Case c : {Case{4096, false}, Case{4097, true}, Case{16000, true}}) {
        EnetServerHost host;
        ASSERT_TRUE(host.Start(LoopbackSettings()));
        EnetClientEndpoint client;
        ASSERT_TRUE(client.Start());
        ASSERT_TRUE(client.Connect("127.0.0.1", host.BoundPort(), kKey));
        Recorder hostEvents, clientEvents;
        ASSERT_TRUE(PumpUntil(host, hostEvents, {&client}, {&clientEvents},
                              [&] { return !clientEvents.connected.empty(); }));
        // Send accepts the message even when it is over the limit. The refusal comes later, as a
        // disconnect.
        ASSERT_TRUE(client.Send(Bytes(c.bytes, 0x2A)));
        // A small message behind the big one shows what became of the connection: it must arrive
        // as the second of two, or not at all.
        ASSERT_TRUE(client.Send(Bytes{7, 0, 0, 0}));
        const bool settled = PumpUntil(host, hostEvents, {&client}, {&clientEvents}, [&] {
            return c.refused
                       ? !clientEvents.disconnected.empty() && !hostEvents.disconnected.empty()
                       : hostEvents.received.size() == 2;
        });
        EXPECT_TRUE(settled) << c.bytes << " bytes";
        if (c.refused) {
            ASSERT_FALSE(clientEvents.disconnected.empty());
            EXPECT_EQ(clientEvents.disconnected[0].second, DisconnectReason::PacketTooLarge);
            ASSERT_EQ(hostEvents.disconnected.size(), 1u);
            // Here the host's handler does hear of the disconnect, because the peer had been
            // reported as connected and the transport itself ended it.
            EXPECT_EQ(hostEvents.disconnected[0].second, DisconnectReason::PacketTooLarge);
            EXPECT_TRUE(hostEvents.received.empty()) << "nothing after it is delivered either";
            EXPECT_EQ(host.Refusals().Total(DisconnectReason::PacketTooLarge), 1u);
        } else {
            ASSERT_EQ(hostEvents.received.size(), 2u);
            EXPECT_EQ(hostEvents.received[0].second.size(), c.bytes);
        }
    }
}

// Peers spread over several ENet hosts on one port: the limits hold over all of them, and
// messages reach every peer whichever host holds it.
TEST(EnetTransport, ShardedHostKeepsItsLimitsAndServesEveryPeer) {
    struct Case {
        int maxPeers;
        int peersPerAddress;
        DisconnectReason refusal;
    };
    // Each case lets a different limit bite first: 6 peers in all, then 3 per address. Counted per
    // ENet host, the second would not hold: 5 clients spread 2, 1, 1, 1 over four hosts would all
    // get in.
    for (const Case c : {Case{6, 16, DisconnectReason::ServerFull},
                         Case{16, 3, DisconnectReason::TooManyFromAddress}}) {
        EnetServerHost host;
        host.SetShardCount(4);
        HostSettings settings;
        settings.bindAddress = "127.0.0.1";
        settings.port = 0;
        settings.key = kKey;
        settings.maxPeers = c.maxPeers;
        settings.peersPerAddress = c.peersPerAddress;
        ASSERT_TRUE(host.Start(settings));
        ASSERT_EQ(host.ShardCount(), 4);
        const int allowed = std::min(c.maxPeers, c.peersPerAddress);
        // Two more than fit, so 8 clients for 6 places and 5 for 3. The last two of each run are
        // the ones refused.
        const int clients = allowed + 2;

        std::vector<std::unique_ptr<EnetClientEndpoint>> endpoints;
        // Given its full size at once, because rawEvents keeps pointers to the elements and a
        // growing vector would move them.
        std::vector<Recorder> events(static_cast<std::size_t>(clients));
        std::vector<NetworkEndpoint*> raw;
        std::vector<Recorder*> rawEvents;
        for (int i = 0; i < clients; ++i) {
            endpoints.push_back(std::make_unique<EnetClientEndpoint>());
            ASSERT_TRUE(endpoints.back()->Start());
            raw.push_back(endpoints.back().get());
            rawEvents.push_back(&events[static_cast<std::size_t>(i)]);
        }
        Recorder hostEvents;
        // One after another, so that which ones get in is known.
        for (int i = 0; i < clients; ++i) {
            ASSERT_TRUE(endpoints[static_cast<std::size_t>(i)]->Connect("127.0.0.1",
                                                                        host.BoundPort(), kKey));
            Recorder& mine = events[static_cast<std::size_t>(i)];
            // Either outcome ends the wait. All endpoints are polled here, including those that
            // have not called Connect yet, so that the clients already in keep being served.
            ASSERT_TRUE(
                PumpUntil(host, hostEvents, raw, rawEvents,
                          [&] { return !mine.connected.empty() || !mine.disconnected.empty(); }))
                << "client " << i;
        }
        for (int i = 0; i < clients; ++i) {
            const Recorder& mine = events[static_cast<std::size_t>(i)];
            if (i < allowed) {
                EXPECT_EQ(mine.connected.size(), 1u) << "client " << i;
            } else {
                ASSERT_EQ(mine.disconnected.size(), 1u) << "client " << i;
                EXPECT_EQ(mine.disconnected[0].second, c.refusal) << "client " << i;
            }
        }
        ASSERT_EQ(hostEvents.connected.size(), static_cast<std::size_t>(allowed));

        for (int i = 0; i < allowed; ++i) {
            // The last byte names the sender, since the host knows its peers by id and not by
            // their place in this list.
            ASSERT_TRUE(endpoints[static_cast<std::size_t>(i)]->Send(
                Bytes{7, 0, 0, static_cast<std::uint8_t>(i)}));
        }
        ASSERT_TRUE(PumpUntil(host, hostEvents, raw, rawEvents, [&] {
            return hostEvents.received.size() == static_cast<std::size_t>(allowed);
        }));
        for (const auto& [peer, bytes] : hostEvents.received) {
            // Sends the number back to the peer it came from: client 4 sends 7, 0, 0, 4 and must
            // get 2, 0, 0, 4.
            ASSERT_TRUE(host.Send(peer, Bytes{2, 0, 0, bytes[3]}));
        }
        EXPECT_TRUE(PumpUntil(host, hostEvents, raw, rawEvents, [&] {
            for (int i = 0; i < allowed; ++i) {
                const Recorder& mine = events[static_cast<std::size_t>(i)];
                // Needs exactly one message with the client's own number, so an answer that goes
                // to the wrong peer or arrives twice lets the wait run out and the test fail.
                if (mine.received.size() != 1 ||
                    mine.received[0].second != Bytes{2, 0, 0, static_cast<std::uint8_t>(i)}) {
                    return false;
                }
            }
            return true;
        })) << "every peer gets its own answer";
    }
}

}  // namespace
