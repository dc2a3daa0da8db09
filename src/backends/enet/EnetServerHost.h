#pragma once

#include <chrono>
#include <cstdint>
#include <map>

#include "platform/NetworkEndpoint.h"

struct _ENetHost;
struct _ENetPeer;

// The server host over ENet. A connect request whose 32-bit data is not the hash of the
// server's key is refused at once and leaves no record; an accepted request becomes a pending
// peer that must send the key as one text on channel 1 within the handshake time-out. Only
// peers that passed the handshake reach the event handler. Packet size, waiting data, the
// number of peer slots and the peers per address are capped by HostSettings.
class EnetServerHost final : public NetworkHost {
  public:
    EnetServerHost() = default;
    ~EnetServerHost() override;
    EnetServerHost(const EnetServerHost&) = delete;
    EnetServerHost& operator=(const EnetServerHost&) = delete;

    bool Start(const HostSettings& settings) override;
    void Poll(NetworkEventHandler& handler, int waitMs) override;
    bool Send(NetPeerId peer, std::span<const std::uint8_t> message) override;
    void Disconnect(NetPeerId peer, DisconnectReason reason) override;
    void Stop() override;

    // The port actually bound (useful with port 0 in tests).
    int BoundPort() const { return boundPort_; }

  private:
    using Clock = std::chrono::steady_clock;

    struct PeerRecord {
        _ENetPeer* peer = nullptr;
        bool accepted = false;
        Clock::time_point handshakeDeadline;
    };

    void HandleConnect(_ENetPeer* peer, std::uint32_t data);
    void HandleReceive(NetworkEventHandler& handler, _ENetPeer* peer, unsigned char channel,
                       std::span<const std::uint8_t> data);
    void HandleDisconnect(NetworkEventHandler& handler, _ENetPeer* peer, std::uint32_t data);
    void Refuse(_ENetPeer* peer, DisconnectReason reason);
    void ExpireHandshakes();
    PeerRecord* Find(_ENetPeer* peer, NetPeerId& id);

    _ENetHost* host_ = nullptr;
    HostSettings settings_;
    std::uint32_t keyHash_ = 0;
    std::map<NetPeerId, PeerRecord> peers_;
    NetPeerId nextPeer_ = 1;
    int boundPort_ = 0;
    bool libraryHeld_ = false;
};
