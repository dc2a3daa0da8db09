#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

#include <sys/epoll.h>

#include "backends/enet/AddressBook.h"
#include "backends/enet/AddressKey.h"
#include "backends/enet/ConnectCookie.h"
#include "backends/enet/EnetConnectGate.h"
#include "backends/enet/RefusalTally.h"
#include "platform/NetworkEndpoint.h"
#include "platform/RateLimiter.h"

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;

// The server host over ENet. Every datagram passes the gate before ENet sees it: a cookie
// request is answered with a cookie bound to the sender's address and port (no state kept),
// and only a connect whose 32-bit data is a valid cookie for its sender (or, with
// legacyConnects, the key's hash) reaches ENet, after the sender's address has passed its
// attempt limit and peer cap. An admitted connect becomes a pending peer that must send the
// key as one text on channel 1 within the handshake time-out. Only peers that passed the
// handshake reach the event handler. A peer that sends a packet over maxPacketBytes is
// disconnected (PacketTooLarge). Every refusal is counted by reason and logged at most once
// per address and interval, with a summary of the counts.
//
// Every ENet service call walks all peer slots of its host. So the peers are spread over
// several ENet hosts sharing the port (SO_REUSEPORT: the kernel keeps each client on one
// socket), Poll waits on the sockets itself and serves only the hosts with traffic, once per
// batch; SetServiceInterval spaces the batches out under load. Every host still gets a pass
// now and then for ENet's keep-alives and resends.
class EnetServerHost final : public NetworkHost {
  public:
    // What the host has seen since Start (for tools and tests).
    struct Counters {
        std::uint64_t datagrams = 0;        // every datagram read from the socket
        std::uint64_t cookiesIssued = 0;    // cookie requests answered
        std::uint64_t refusedConnects = 0;  // connect requests kept from ENet, for any reason
        std::uint64_t noCookie = 0;         // of those, without a valid cookie (unanswered)
        std::uint64_t refusalsSent = 0;     // refusals answered before ENet (rate-limited)
        std::uint64_t dropped = 0;          // unconnected datagrams that were no connect
        std::uint64_t services = 0;         // ENet service passes
    };

    EnetServerHost() = default;
    ~EnetServerHost() override;
    EnetServerHost(const EnetServerHost&) = delete;
    EnetServerHost& operator=(const EnetServerHost&) = delete;

    bool Start(const HostSettings& settings) override;
    void Poll(NetworkEventHandler& handler, int waitMs) override;
    bool Send(NetPeerId peer, std::span<const std::uint8_t> message) override;
    void Disconnect(NetPeerId peer, DisconnectReason reason) override;
    void Stop() override;

    // The shortest time between two service passes while traffic keeps arriving. Longer
    // intervals batch more datagrams per pass (less CPU) and add up to that much latency.
    void SetServiceInterval(std::chrono::microseconds interval) { serviceInterval_ = interval; }

    // How many ENet hosts share the port; 0 (the default) chooses from the peer count. Takes
    // effect at Start.
    void SetShardCount(int shards) { shardRequest_ = shards; }
    int ShardCount() const { return static_cast<int>(shards_.size()); }

    // The port actually bound (useful with port 0 in tests).
    int BoundPort() const { return boundPort_; }
    const Counters& Stats() const { return counters_; }
    // Refusals by reason since Start (the silent drops included).
    const RefusalTally& Refusals() const { return tally_; }
    int PendingCount() const { return pendingCount_; }
    std::size_t TrackedAddresses() const { return book_ ? book_->Size() : 0; }

  private:
    using Clock = std::chrono::steady_clock;

    struct PeerRecord {
        _ENetPeer* peer = nullptr;
        AddressKey address;
        std::size_t shard = 0;
        bool accepted = false;
        bool legacy = false;  // connected with the key's hash, not a cookie
    };
    struct Shard {
        _ENetHost* host = nullptr;
        bool unflushed = false;  // messages queued since the last flush
        bool backlog = false;    // events left for the next Poll
        bool readable = false;
    };
    struct PendingHandshake {
        Clock::time_point deadline;
        NetPeerId id = 0;
    };

    static int Intercept(_ENetHost* host, _ENetEvent* event);
    int Inspect(_ENetHost* host);
    int InspectPeerTraffic(_ENetHost* host, const EnetConnectGate::Datagram& datagram,
                           std::span<const std::uint8_t> bytes);
    int InspectConnect(_ENetHost* host, const EnetConnectGate::Datagram& datagram);
    void AnswerCookie(_ENetHost* host, std::uint32_t nonce);
    void RefuseBeforeEnet(_ENetHost* host, const EnetConnectGate::Datagram& datagram,
                          DisconnectReason reason);
    void NoteRefusal(DisconnectReason reason, const AddressKey& address, std::uint16_t port);
    void DropOversized(NetworkEventHandler& handler);
    bool OpenShards(const HostSettings& settings, int count);
    bool WaitForTraffic(int waitMs);
    void ServiceShard(NetworkEventHandler& handler, std::size_t index, int& handled);
    void Service(NetworkEventHandler& handler);
    void Handle(NetworkEventHandler& handler, std::size_t shard, _ENetEvent& event);
    void MarkUnflushed(std::size_t shard) { shards_[shard].unflushed = true; }
    void HandleConnect(std::size_t shard, _ENetPeer* peer, std::uint32_t data);
    void HandleReceive(NetworkEventHandler& handler, _ENetPeer* peer, unsigned char channel,
                       std::span<const std::uint8_t> data);
    void HandleDisconnect(NetworkEventHandler& handler, _ENetPeer* peer, std::uint32_t data);
    void Refuse(_ENetPeer* peer, DisconnectReason reason);
    void Forget(NetPeerId id);
    void ExpireHandshakes();
    PeerRecord* Find(_ENetPeer* peer, NetPeerId& id);

    std::vector<Shard> shards_;
    int epoll_ = -1;  // watches every host's socket
    std::vector<epoll_event> ready_;
    int shardRequest_ = 0;
    HostSettings settings_;
    std::optional<CookieJar> cookies_;
    std::optional<AddressBook> book_;
    RefusalTally tally_;
    std::uint32_t keyHash_ = 0;
    RateLimiter refusals_{2000.0, 500.0};
    std::unordered_map<NetPeerId, PeerRecord> peers_;
    // Peers whose datagrams announced a packet over the size limit, dropped after the pass.
    std::vector<_ENetPeer*> oversized_;
    Clock::time_point nextExpiry_{};
    // Handshakes in the order they started; all share one time-out, so the front expires first.
    std::deque<PendingHandshake> pending_;
    int pendingCount_ = 0;
    // Handshakes of connects with the key's hash: those prove nothing about their address, so
    // they may hold only a quarter of the slots, and cookie connects always find room.
    int pendingLegacy_ = 0;
    NetPeerId nextPeer_ = 1;
    int boundPort_ = 0;
    bool libraryHeld_ = false;
    int datagramsThisPass_ = 0;
    Clock::time_point lastService_{};
    Clock::time_point lastFullService_{};
    std::chrono::microseconds serviceInterval_{0};
    Counters counters_;
};
