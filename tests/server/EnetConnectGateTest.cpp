/*
 * Checks how EnetConnectGate sorts raw datagrams, with ENet's own client side as the reference.
 * FakeServer holds a plain UDP socket, EnetClient sends it a genuine connect, and the captured
 * bytes go to Classify. Replies travel back through Answer, which targets the sender stored by the
 * latest Receive, so a test has to receive before it answers. The last test needs no socket and
 * feeds prepared byte strings to Classify.
 */
#include <arpa/inet.h>
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <vector>

#include "backends/enet/ConnectCookie.h"
#include "backends/enet/EnetConnectGate.h"
#include "backends/enet/EnetLibrary.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint32_t kHash = 0x5EC2E7A1;

// A UDP socket on 127.0.0.1 that plays the server: it captures what a real ENet host sends to
// it and can answer that host.
class FakeServer {
  public:
    FakeServer() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // gtest's ASSERT macros return from the function and cannot be used in a constructor, so
        // the failure is recorded and construction goes on.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ADD_FAILURE() << "the fake server's socket cannot be bound";
        }
        // sin_port was left at 0, so bind picked a free port; getsockname reads it back for the
        // client to connect to.
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~FakeServer() { ::close(fd_); }
    int Port() const { return port_; }

    // Gives nothing on a timeout or a socket error, while an empty datagram comes back as an empty
    // vector. A successful read also replaces from_, the address Answer uses.
    std::optional<Bytes> Receive(int waitMs) {
        pollfd fd{fd_, POLLIN, 0};
        if (::poll(&fd, 1, waitMs) <= 0) {
            return std::nullopt;
        }
        // A longer datagram would be cut to this size without an error.
        Bytes data(2048);
        socklen_t length = sizeof from_;
        const auto n = ::recvfrom(fd_, data.data(), data.size(), 0,
                                  reinterpret_cast<sockaddr*>(&from_), &length);
        if (n < 0) {
            return std::nullopt;
        }
        data.resize(static_cast<std::size_t>(n));
        return data;
    }
    void Answer(std::span<const std::uint8_t> data) {
        ::sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&from_),
                 sizeof from_);
    }

  private:
    int fd_ = -1;
    int port_ = 0;
    sockaddr_in from_{};
};

// A real ENet client host connecting to the fake server with the given connect data.
struct EnetClient {
    explicit EnetClient(int port, std::uint32_t data) {
        // The library is acquired before the host is created and released after it is destroyed,
        // so the host lives within ENet's initialised span.
        EnetLibrary::Acquire();
        host = enet_host_create(nullptr, 1, EnetLibrary::ChannelCount, 0, 0);
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = static_cast<enet_uint16>(port);
        peer = enet_host_connect(host, &address, EnetLibrary::ChannelCount, data);
        // enet_host_connect only queues the connect. Without the flush nothing would leave before
        // the host is serviced, and the server's Receive would time out.
        enet_host_flush(host);
    }
    ~EnetClient() {
        enet_host_destroy(host);
        EnetLibrary::Release();
    }
    // Services the host until it reports a disconnect; its data, or none in time.
    std::optional<std::uint32_t> WaitForDisconnect() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < end) {
            ENetEvent event;
            if (enet_host_service(host, &event, 10) > 0 &&
                event.type == ENET_EVENT_TYPE_DISCONNECT) {
                return event.data;
            }
        }
        return std::nullopt;
    }
    ENetHost* host = nullptr;
    // Owned by host and freed with it.
    ENetPeer* peer = nullptr;
};

TEST(EnetConnectGate, ReadsTheConnectEnetReallySends) {
    FakeServer server;
    // The host is not serviced after its flush, so it resends nothing and the next pass cannot
    // pick up a stale connect.
    for (const std::uint32_t data : {kHash, kHash + 1, 0u}) {
        EnetClient client(server.Port(), data);
        const auto request = server.Receive(2000);
        ASSERT_TRUE(request.has_value());
        const EnetConnectGate::Datagram datagram = EnetConnectGate::Classify(*request);
        EXPECT_EQ(datagram.kind, EnetConnectGate::Kind::Connect) << "connect data " << data;
        EXPECT_EQ(datagram.data, data);
        EXPECT_EQ(datagram.connectId, client.peer->connectID);
        EXPECT_EQ(datagram.clientPeerId, client.peer->incomingPeerID);
    }
}

// The refusal is built by hand; a real connecting ENet host must take it as a disconnect that
// carries the reason, as it would from ENet's own refusal.
TEST(EnetConnectGate, AConnectingEnetHostReadsTheRefusalAsADisconnectWithTheReason) {
    FakeServer server;
    EnetClient client(server.Port(), kHash + 7);
    const auto request = server.Receive(2000);
    ASSERT_TRUE(request.has_value());
    const EnetConnectGate::Datagram datagram = EnetConnectGate::Classify(*request);
    ASSERT_EQ(datagram.kind, EnetConnectGate::Kind::Connect);
    server.Answer(EnetConnectGate::RefusalFor(datagram.clientPeerId, 11));
    EXPECT_EQ(client.WaitForDisconnect(), std::optional<std::uint32_t>(11u));
}

// A cookie answer that arrives after the client's connect (an answer to a resent request)
// must not disturb the ENet host that reads it.
TEST(EnetConnectGate, AConnectingEnetHostIgnoresACookieAnswer) {
    FakeServer server;
    EnetClient client(server.Port(), kHash);
    // The content is not needed, but the call stores the client's address; without it the answers
    // below would have no destination.
    ASSERT_TRUE(server.Receive(2000).has_value());
    server.Answer(ConnectCookie::MakeAnswer(1, 2));
    server.Answer(EnetConnectGate::RefusalFor(client.peer->incomingPeerID, 5));
    EXPECT_EQ(client.WaitForDisconnect(), std::optional<std::uint32_t>(5u))
        << "the answer is skipped and the datagram after it still read";
}

// Builds a datagram whose 12-bit peer id is 0x0FFF, ENet's mark for a sender without a slot.
// commandBytes includes the command byte itself. With 48 and flag 0x8000 the result is 8F FF, two
// bytes of sent time, the command and 47 zeros, 52 bytes in total.
Bytes Unconnected(std::uint8_t command, std::size_t commandBytes, std::uint16_t flags = 0) {
    const auto word = static_cast<std::uint16_t>(0x0FFF | flags);
    Bytes out = {static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
    if ((flags & 0x8000) != 0) {
        out.push_back(0x12);  // sent time
        out.push_back(0x34);
    }
    out.push_back(command);
    out.resize(out.size() + commandBytes - 1, 0);
    return out;
}

// Copies into owned storage, so the result can outlive a temporary argument and be shortened.
Bytes Of(std::span<const std::uint8_t> bytes) {
    return Bytes(bytes.begin(), bytes.end());
}

TEST(EnetConnectGate, SortsUnconnectedTrafficCookieRequestsAndPeerTraffic) {
    using Kind = EnetConnectGate::Kind;
    Bytes shortRequest = Of(ConnectCookie::MakeRequest(9));
    shortRequest.pop_back();
    struct Case {
        const char* what;
        Bytes datagram;
        Kind kind;
    };
    // Neighbouring cases differ in one respect: 47 against 48 command bytes, or the compressed
    // flag 0x4000 against the sent-time flag 0x8000. An id other than 0x0FFF makes even a two-byte
    // datagram peer traffic.
    const Case cases[] = {
        {"empty", {}, Kind::Junk},
        {"one byte", {0x0F}, Kind::Junk},
        {"a ping from nobody", Unconnected(ENET_PROTOCOL_COMMAND_PING, 48), Kind::Junk},
        {"a truncated connect", Unconnected(ENET_PROTOCOL_COMMAND_CONNECT, 47), Kind::Junk},
        {"a compressed connect", Unconnected(ENET_PROTOCOL_COMMAND_CONNECT, 48, 0x4000),
         Kind::Junk},
        {"a connect with data 0", Unconnected(ENET_PROTOCOL_COMMAND_CONNECT, 48, 0x8000),
         Kind::Connect},
        {"a cookie request", Of(ConnectCookie::MakeRequest(9)), Kind::CookieRequest},
        {"a cookie request one byte short", shortRequest, Kind::Junk},
        {"a cookie answer", Of(ConnectCookie::MakeAnswer(9, 1)), Kind::Junk},
        {"traffic for peer slot 5", {0x80, 0x05, 0x00, 0x00}, Kind::PeerTraffic},
        {"junk for a slot with session bits", {0x30, 0x01}, Kind::PeerTraffic},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EnetConnectGate::Classify(c.datagram).kind, c.kind) << c.what;
    }
    // 0xA005 splits into the sent-time flag 0x8000, session bits 0x2000, which read as 2 after a
    // shift by 12, and slot 0x005.
    const auto slot = EnetConnectGate::Classify(Bytes{0xA0, 0x05});
    EXPECT_EQ(slot.peerSlot, 5);
    EXPECT_EQ(slot.session, 2);
    EXPECT_EQ(EnetConnectGate::Classify(ConnectCookie::MakeRequest(0xA1B2C3D4)).nonce, 0xA1B2C3D4u);
}

}  // namespace
