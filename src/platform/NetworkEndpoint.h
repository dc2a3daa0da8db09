#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// The reliable-UDP transport the online match and the game server use. Messages are whole
// byte strings (one message per packet), delivered reliably and in order. Events reach the
// program only through Poll, on the caller's thread, and Poll drains every pending event.
// Before a connection is reported, the transport has checked the connection key (see
// docs/protocol.md, "Transport and handshake").

using NetPeerId = std::uint32_t;

// Why a connection ended or was refused. Carried as the 32-bit data of a disconnect.
enum class DisconnectReason : std::uint32_t {
    Closed = 0,               // the other side stopped, or no reason was given
    ConnectFailed = 1,        // the server did not answer
    TimedOut = 2,             // no traffic for the disconnect time-out
    WrongKey = 3,             // the connection key does not match the server's
    HandshakeTimeout = 4,     // the key was not presented in time
    ServerFull = 5,           // no free peer slot
    TooManyFromAddress = 6,   // the address already holds the allowed number of peers
    Flooding = 7,             // the peer sent messages faster than allowed
    ProtocolViolation = 8,    // repeated malformed or unexpected messages
    ServerShutdown = 9,       // the server is stopping
    Refused = 10,             // an incoming connection to a client endpoint
    UnsupportedVersion = 11,  // the client and the server share no protocol version
    PacketTooLarge = 12,      // a message over the size limit
};

const char* DisconnectReasonName(DisconnectReason reason);

// Receives the events of an endpoint or host during Poll.
class NetworkEventHandler {
  public:
    virtual ~NetworkEventHandler() = default;
    // The peer is connected and its key accepted.
    virtual void OnPeerConnected(NetPeerId peer) = 0;
    // A connected peer left, a connection was refused, or a connect attempt failed.
    virtual void OnPeerDisconnected(NetPeerId peer, DisconnectReason reason) = 0;
    // One message from a connected peer. The bytes are valid only during the call.
    virtual void OnNetworkReceive(NetPeerId peer, std::span<const std::uint8_t> message) = 0;
    // The transport failed to service its socket.
    virtual void OnNetworkError(int /*socketError*/) {}
    // Someone tried to connect to a client endpoint; the endpoint has already refused it.
    virtual void OnConnectionRequest() {}
};

// The client side: one connection to the game server.
class NetworkEndpoint {
  public:
    // The server peer's id in the events of a client endpoint.
    static constexpr NetPeerId ServerPeer = 0;

    virtual ~NetworkEndpoint() = default;

    // Creates the local socket on any free port. False when that fails.
    virtual bool Start() = 0;
    virtual bool IsRunning() const = 0;
    // Keep-alive interval and the silence after which the connection counts as lost; both
    // take effect for the next Connect.
    virtual void SetUpdateInterval(int milliseconds) = 0;
    virtual void SetDisconnectTimeout(int milliseconds) = 0;
    // Starts connecting; the outcome arrives as OnPeerConnected or OnPeerDisconnected.
    // A connection already open is closed first. False when the address is not usable.
    virtual bool Connect(const std::string& address, int port, const std::string& key) = 0;
    virtual void Poll(NetworkEventHandler& handler) = 0;
    // Sends one message reliable-ordered to the server; false when not connected.
    virtual bool Send(std::span<const std::uint8_t> message) = 0;
    // Closes the connection and the socket. Produces no event.
    virtual void Stop() = 0;
};

// Limits of a server host. The defaults suit the game: its largest message is a few hundred
// bytes.
struct HostSettings {
    std::string bindAddress = "0.0.0.0";
    int port = 15500;
    std::string key;
    int maxPeers = 256;
    // Peers at once from one address. Every connect has proved with its cookie that it
    // receives at its address, so one address is one real host or NAT: the cap only bounds
    // its share of the server and leaves room for players behind a carrier-grade NAT.
    int peersPerAddress = 16;
    // Connect attempts from one address before it backs off (refilled at one a second).
    int connectBurstPerAddress = 16;
    // Messages above this size are refused (the peer is disconnected, PacketTooLarge).
    std::size_t maxPacketBytes = 4096;
    std::size_t maxWaitingBytes = 8192;
    // From the connect to the key on channel 1: an honest client sends the key the moment its
    // connect is verified, so one round trip plus ENet's resends of a lost packet suffice.
    int handshakeTimeoutMs = 3000;
    int updateIntervalMs = 1500;
    int disconnectTimeoutMs = 30000;
    // Also admit connects that carry the key's hash instead of a cookie (protocol-1 clients).
    bool legacyConnects = false;
};

// The server side: many peers.
class NetworkHost {
  public:
    virtual ~NetworkHost() = default;

    // Binds the socket. False when the address is unusable or the port is taken.
    virtual bool Start(const HostSettings& settings) = 0;
    // Waits up to waitMs for traffic, then delivers every pending event.
    virtual void Poll(NetworkEventHandler& handler, int waitMs) = 0;
    // Sends one message reliable-ordered; false when the peer is not connected.
    virtual bool Send(NetPeerId peer, std::span<const std::uint8_t> message) = 0;
    // Ends a peer's connection after its queued messages; produces no event for that peer.
    virtual void Disconnect(NetPeerId peer, DisconnectReason reason) = 0;
    // Disconnects every peer and closes the socket.
    virtual void Stop() = 0;
};
