#pragma once

#include <string>
#include <vector>

#include "platform/NetworkEndpoint.h"

struct _ENetHost;
struct _ENetPeer;

// The client endpoint over ENet: one host with a single peer slot (so nobody else can connect
// in), the game's messages on channel 0, the key handshake on channel 1. OnPeerConnected is
// reported only once the server has accepted the key.
class EnetClientEndpoint final : public NetworkEndpoint {
  public:
    EnetClientEndpoint() = default;
    ~EnetClientEndpoint() override;
    EnetClientEndpoint(const EnetClientEndpoint&) = delete;
    EnetClientEndpoint& operator=(const EnetClientEndpoint&) = delete;

    bool Start() override;
    bool IsRunning() const override { return host_ != nullptr; }
    void SetUpdateInterval(int milliseconds) override { updateIntervalMs_ = milliseconds; }
    void SetDisconnectTimeout(int milliseconds) override { disconnectTimeoutMs_ = milliseconds; }
    bool Connect(const std::string& address, int port, const std::string& key) override;
    void Poll(NetworkEventHandler& handler) override;
    bool Send(std::span<const std::uint8_t> message) override;
    void Stop() override;

    // The UDP socket, for drivers that wait on many endpoints at once; -1 before Start.
    int SocketHandle() const;

  private:
    enum class State { Idle, Connecting, Handshaking, Connected };

    void HandleHandshakeReply(NetworkEventHandler& handler, std::span<const std::uint8_t> data);
    void DropServer();

    _ENetHost* host_ = nullptr;
    _ENetPeer* server_ = nullptr;
    State state_ = State::Idle;
    std::string key_;
    // Game messages that overtook the handshake's answer (another channel), delivered after it.
    std::vector<std::vector<std::uint8_t>> early_;
    int updateIntervalMs_ = 1500;
    int disconnectTimeoutMs_ = 30000;
    bool libraryHeld_ = false;
};
