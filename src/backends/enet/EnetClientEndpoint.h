#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/NetworkEndpoint.h"

struct _ENetHost;
struct _ENetPeer;

// The client endpoint over ENet: one host with a single peer slot (so nobody else can connect
// in), the game's messages on channel 0, the key handshake on channel 1. Before ENet's connect
// it asks the server for a cookie from the same socket (resent with back-off until answered)
// and connects with the cookie as the connect's data. OnPeerConnected is reported only once
// the server has accepted the key.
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
    // Connect as a protocol-1 client does: no cookie, the key's hash as the connect's data.
    void SetLegacyConnect(bool legacy) { legacy_ = legacy; }

  private:
    using Clock = std::chrono::steady_clock;
    enum class State { Idle, Cookie, Connecting, Handshaking, Connected };

    bool StartEnetConnect(std::uint32_t data);
    void SendCookieRequest(Clock::time_point now);
    // False when the endpoint gave up waiting for the cookie (the event is reported).
    bool AwaitCookie(NetworkEventHandler& handler);
    void HandleHandshakeReply(NetworkEventHandler& handler, std::span<const std::uint8_t> data);
    void DropServer();

    _ENetHost* host_ = nullptr;
    _ENetPeer* server_ = nullptr;
    State state_ = State::Idle;
    std::string key_;
    bool legacy_ = false;
    // The cookie step: where to, the nonce the answer must echo, and the resend schedule.
    std::uint32_t targetHost_ = 0;
    std::uint16_t targetPort_ = 0;
    std::uint32_t nonce_ = 0;
    Clock::time_point nextRequest_{};
    Clock::time_point cookieDeadline_{};
    std::chrono::milliseconds requestGap_{};
    // Game messages that overtook the handshake's answer (another channel), delivered after it.
    std::vector<std::vector<std::uint8_t>> early_;
    int updateIntervalMs_ = 1500;
    int disconnectTimeoutMs_ = 30000;
    bool libraryHeld_ = false;
};
