/*
 * Runs the client's side of one server connection over ENet, driven by calls to Poll. Start must
 * come first, as it creates the socket. Connect then asks the server for a cookie, and Poll waits
 * for the answer, opens the ENet connection with it, sends the key on the handshake channel and
 * reports the peer as connected once the server accepts. In legacy mode the cookie step is
 * skipped. Send works only after acceptance, and each handler call may change the state, so state
 * is settled before a callback and checked again after it.
 */
#include "backends/enet/EnetClientEndpoint.h"

#include <enet/enet.h>

#include <algorithm>
#include <random>
#include <vector>

#include "backends/enet/ConnectCookie.h"
#include "backends/enet/EnetLibrary.h"
#include "platform/ConnectionKey.h"
#include "platform/Log.h"
#include "protocol/NetDataReader.h"
#include "protocol/NetDataWriter.h"

namespace {

constexpr std::size_t kMaxPacketBytes = 16384;
// Game messages that arrive before the handshake reply are held up to this number; later ones are
// dropped.
constexpr std::size_t kMaxEarlyMessages = 8;
// The cookie request is resent after this long, the wait doubling up to the longest.
constexpr std::chrono::milliseconds kFirstCookieWait{250};
// If Poll runs often enough, the gaps between requests are 250, 500, 1000, 2000 and then 4000 ms
// each time.
constexpr std::chrono::milliseconds kLongestCookieWait{4000};

DisconnectReason ReasonFromData(enet_uint32 data) {
    // The number comes from the other side, so it is range-checked before the cast; anything above
    // PacketTooLarge is read as Closed.
    if (data <= static_cast<enet_uint32>(DisconnectReason::PacketTooLarge)) {
        return static_cast<DisconnectReason>(data);
    }
    return DisconnectReason::Closed;
}

}  // namespace

EnetClientEndpoint::~EnetClientEndpoint() {
    Stop();
}

bool EnetClientEndpoint::Start() {
    if (host_ != nullptr) {
        return true;
    }
    if (!EnetLibrary::Acquire()) {
        Log::Error("network: ENet could not be initialised");
        return false;
    }
    // Remembers that one Acquire is owed a Release, so that Stop gives the library back exactly
    // once.
    libraryHeld_ = true;
    // A null address makes a host that is not bound to a chosen port. It has a single peer slot,
    // and the two zeros leave bandwidth unlimited.
    host_ = enet_host_create(nullptr, 1, EnetLibrary::ChannelCount, 0, 0);
    if (host_ == nullptr) {
        Log::Error("network: could not create the client socket");
        EnetLibrary::Release();
        libraryHeld_ = false;
        return false;
    }
    host_->maximumPacketSize = kMaxPacketBytes;
    host_->maximumWaitingData = kMaxPacketBytes * 2;
    return true;
}

// A true result means only that an attempt is under way. Its outcome reaches the handler through a
// later Poll.
bool EnetClientEndpoint::Connect(const std::string& address, int port, const std::string& key) {
    if (host_ == nullptr || port <= 0 || port > 65535) {
        return false;
    }
    // Frees the only peer slot for the new attempt. It also clears key_, so the new key must be
    // stored after this call.
    DropServer();
    ENetAddress target{};
    if (enet_address_set_host(&target, address.c_str()) != 0) {
        Log::Warning("network: unknown server address " + address);
        return false;
    }
    targetHost_ = target.host;
    targetPort_ = static_cast<std::uint16_t>(port);
    key_ = key;
    // Legacy mode puts a hash of the key where the other path puts the cookie: in the data word of
    // the ENet connect.
    if (legacy_) {
        return StartEnetConnect(ConnectionKey::Hash(key));
    }
    // A fresh nonce for each attempt keeps a late answer to an earlier request from being taken
    // for this one.
    nonce_ = static_cast<std::uint32_t>(std::random_device{}());
    const auto now = Clock::now();
    // This deadline covers the cookie exchange alone; the ENet connect that follows starts a
    // timeout of its own.
    cookieDeadline_ = now + std::chrono::milliseconds(disconnectTimeoutMs_);
    requestGap_ = kFirstCookieWait;
    state_ = State::Cookie;
    SendCookieRequest(now);
    return true;
}

bool EnetClientEndpoint::StartEnetConnect(std::uint32_t data) {
    ENetAddress target{};
    target.host = targetHost_;
    target.port = targetPort_;
    server_ = enet_host_connect(host_, &target, EnetLibrary::ChannelCount, data);
    if (server_ == nullptr) {
        key_.clear();
        state_ = State::Idle;
        return false;
    }
    enet_peer_ping_interval(server_, static_cast<enet_uint32>(updateIntervalMs_));
    const auto timeout = static_cast<enet_uint32>(disconnectTimeoutMs_);
    // With the minimum and maximum equal, the peer is dropped once a reliable packet has gone
    // unacknowledged for that long, and the retry limit, 0 for ENet's default, has no effect on
    // when.
    enet_peer_timeout(server_, 0, timeout, timeout);
    state_ = State::Connecting;
    // Sends the connect at once instead of leaving it for the next Poll.
    enet_host_flush(host_);
    return true;
}

void EnetClientEndpoint::SendCookieRequest(Clock::time_point now) {
    const ConnectCookie::Request request = ConnectCookie::MakeRequest(nonce_);
    ENetAddress target{};
    target.host = targetHost_;
    target.port = targetPort_;
    ENetBuffer buffer;
    // ENetBuffer has only a non-const pointer, but sending just reads from it.
    buffer.data = const_cast<std::uint8_t*>(request.data());
    buffer.dataLength = request.size();
    (void)enet_socket_send(host_->socket, &target, &buffer, 1);
    // The result of the send is ignored because a failed send and a lost datagram are handled
    // alike, by sending again at this time.
    nextRequest_ = now + requestGap_;
    requestGap_ = std::min(requestGap_ * 2, kLongestCookieWait);
}

// Returns false once the attempt has failed and the handler has been told. True means either that
// the cookie is still awaited or that the ENet connect has begun, and state_ tells the two apart.
bool EnetClientEndpoint::AwaitCookie(NetworkEventHandler& handler) {
    // No ENet peer exists yet, so whatever the socket holds is read here, not by ENet.
    std::uint8_t data[64];
    for (;;) {
        ENetAddress from{};
        ENetBuffer buffer;
        buffer.data = data;
        buffer.dataLength = sizeof data;
        const int length = enet_socket_receive(host_->socket, &from, &buffer, 1);
        if (length <= 0) {
            break;  // nothing left (or a datagram larger than any answer, already discarded)
        }
        // Datagrams from other senders are skipped without ending the loop, as the real answer may
        // be queued behind them.
        if (from.host != targetHost_ || from.port != targetPort_) {
            continue;
        }
        const auto answer = ConnectCookie::ParseAnswer({data, static_cast<std::size_t>(length)});
        if (answer && answer->nonce == nonce_) {
            if (!StartEnetConnect(answer->cookie)) {
                handler.OnPeerDisconnected(ServerPeer, DisconnectReason::ConnectFailed);
                return false;
            }
            return true;
        }
    }
    const auto now = Clock::now();
    if (now >= cookieDeadline_) {
        // Cleared before the callback, so that a handler which calls Connect at once does not have
        // its new attempt wiped.
        key_.clear();
        state_ = State::Idle;
        handler.OnPeerDisconnected(ServerPeer, DisconnectReason::ConnectFailed);
        return false;
    }
    if (now >= nextRequest_) {
        SendCookieRequest(now);
    }
    return true;
}

void EnetClientEndpoint::Poll(NetworkEventHandler& handler) {
    // While the cookie is awaited Poll must stop here, because enet_host_service would read from
    // the same socket and could swallow the answer. After a failure it stops too, even if the
    // handler has already begun a new attempt.
    if (host_ != nullptr && state_ == State::Cookie &&
        (!AwaitCookie(handler) || state_ == State::Cookie)) {
        return;
    }
    ENetEvent event;
    // Tested on each pass because a handler may call Stop, which destroys the host.
    while (host_ != nullptr) {
        const int serviced = enet_host_service(host_, &event, 0);
        if (serviced < 0) {
            handler.OnNetworkError(serviced);
            return;
        }
        if (serviced == 0) {
            return;
        }
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                // Turns away a connection that this side did not open.
                if (event.peer != server_) {
                    enet_peer_disconnect_now(event.peer,
                                             static_cast<enet_uint32>(DisconnectReason::Refused));
                    handler.OnConnectionRequest();
                    break;
                }
                {
                    NetDataWriter hello;
                    if (hello.PutString(key_)) {
                        ENetPacket* packet = enet_packet_create(hello.Data().data(), hello.Length(),
                                                                ENET_PACKET_FLAG_RELIABLE);
                        enet_peer_send(server_, EnetLibrary::HandshakeChannel, packet);
                        // Flushed so that the key leaves now, not at the next service call.
                        enet_host_flush(host_);
                    }
                    key_.clear();
                    state_ = State::Handshaking;
                }
                break;
            case ENET_EVENT_TYPE_RECEIVE: {
                const std::span<const std::uint8_t> data(event.packet->data,
                                                         event.packet->dataLength);
                if (event.peer == server_) {
                    if (event.channelID == EnetLibrary::HandshakeChannel) {
                        HandleHandshakeReply(handler, data);
                    } else if (event.channelID == EnetLibrary::GameChannel) {
                        if (state_ == State::Connected) {
                            handler.OnNetworkReceive(ServerPeer, data);
                        } else if (state_ == State::Handshaking &&
                                   early_.size() < kMaxEarlyMessages) {
                            early_.emplace_back(data.begin(), data.end());
                        }
                    }
                }
                // A received packet belongs to the receiver. It is freed only after the handlers
                // return, since the span they are given points into it.
                enet_packet_destroy(event.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT:
                if (event.peer == server_) {
                    DisconnectReason reason = ReasonFromData(event.data);
                    // A connection that ends before it was established, with no more specific
                    // reason than Closed, is reported as a failed connect.
                    if (state_ == State::Connecting && reason == DisconnectReason::Closed) {
                        reason = DisconnectReason::ConnectFailed;
                    }
                    // The state is reset before the handler runs, so it can call Connect from the
                    // callback.
                    server_ = nullptr;
                    state_ = State::Idle;
                    early_.clear();
                    handler.OnPeerDisconnected(ServerPeer, reason);
                }
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }
}

void EnetClientEndpoint::HandleHandshakeReply(NetworkEventHandler& handler,
                                              std::span<const std::uint8_t> data) {
    if (state_ != State::Handshaking) {
        return;
    }
    NetDataReader reader(data);
    // Any other reply changes nothing here, and the state stays Handshaking.
    if (reader.GetString() == EnetLibrary::Accepted && !reader.Failed()) {
        // Set before the callback so that the handler can already call Send from OnPeerConnected.
        state_ = State::Connected;
        handler.OnPeerConnected(ServerPeer);
        std::vector<std::vector<std::uint8_t>> early;
        // Moved to a local list because a handler may call Connect or Stop, and both clear early_
        // while this loop would be walking it.
        early.swap(early_);
        for (const auto& message : early) {
            // Stops the replay if the handler ended the connection during an earlier message.
            if (state_ != State::Connected) {
                break;
            }
            handler.OnNetworkReceive(ServerPeer, message);
        }
    }
}

bool EnetClientEndpoint::Send(std::span<const std::uint8_t> message) {
    if (host_ == nullptr || server_ == nullptr || state_ != State::Connected) {
        return false;
    }
    ENetPacket* packet =
        enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet == nullptr) {
        return false;
    }
    if (enet_peer_send(server_, EnetLibrary::GameChannel, packet) != 0) {
        // ENet takes over the packet only when the send succeeds, so after a failure it must be
        // freed here.
        enet_packet_destroy(packet);
        return false;
    }
    enet_host_flush(host_);
    return true;
}

int EnetClientEndpoint::SocketHandle() const {
    return host_ == nullptr ? -1 : static_cast<int>(host_->socket);
}

void EnetClientEndpoint::DropServer() {
    if (server_ != nullptr) {
        // This form of disconnect raises no ENet event on this side, so the handler is not told
        // when the client itself drops the server.
        enet_peer_disconnect_now(server_, static_cast<enet_uint32>(DisconnectReason::Closed));
        server_ = nullptr;
    }
    state_ = State::Idle;
    key_.clear();
    early_.clear();
}

void EnetClientEndpoint::Stop() {
    // Teardown runs in reverse order of Start: the peer, the host, then the library. Each part is
    // tested and reset, so a second call, such as the destructor's, does nothing.
    if (host_ != nullptr) {
        DropServer();
        enet_host_flush(host_);
        enet_host_destroy(host_);
        host_ = nullptr;
    }
    if (libraryHeld_) {
        EnetLibrary::Release();
        libraryHeld_ = false;
    }
}
