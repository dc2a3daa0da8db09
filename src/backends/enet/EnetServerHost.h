#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

#include <sys/epoll.h>

#include "backends/enet/EnetConnectGate.h"
#include "platform/NetworkEndpoint.h"
#include "platform/RateLimiter.h"

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;

// The server host over ENet. A connect request whose 32-bit data is not the hash of the
// server's key is refused before ENet sees it (EnetConnectGate) and leaves no record; an
// accepted request becomes a pending peer that must send the key as one text on channel 1
// within the handshake time-out. Only peers that passed the handshake reach the event handler.
// Packet size, waiting data, the number of peer slots and the peers per address are capped by
// HostSettings.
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
        std::uint64_t refusedConnects = 0;  // connect requests with another key's hash
        std::uint64_t refusalsSent = 0;     // of those, answered (the answers are rate-limited)
        std::uint64_t dropped = 0;          // unconnected datagrams that were not a connect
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
    int PendingCount() const { return pendingCount_; }

  private:
    using Clock = std::chrono::steady_clock;

    struct PeerRecord {
        _ENetPeer* peer = nullptr;
        std::uint32_t addressHost = 0;
        std::size_t shard = 0;
        bool accepted = false;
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
    std::optional<EnetConnectGate> gate_;
    std::uint32_t keyHash_ = 0;
    RateLimiter refusals_{2000.0, 500.0};
    std::unordered_map<NetPeerId, PeerRecord> peers_;
    std::unordered_map<std::uint32_t, int> perAddress_;
    // Handshakes in the order they started; all share one time-out, so the front expires first.
    std::deque<PendingHandshake> pending_;
    int pendingCount_ = 0;
    NetPeerId nextPeer_ = 1;
    int boundPort_ = 0;
    bool libraryHeld_ = false;
    int datagramsThisPass_ = 0;
    Clock::time_point lastService_{};
    Clock::time_point lastFullService_{};
    std::chrono::microseconds serviceInterval_{0};
    Counters counters_;
};
