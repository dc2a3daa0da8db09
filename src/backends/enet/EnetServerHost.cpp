#include "backends/enet/EnetServerHost.h"

#include <enet/enet.h>

#include <string>

#include "backends/enet/EnetLibrary.h"
#include "online/NetDataReader.h"
#include "online/NetDataWriter.h"
#include "platform/ConnectionKey.h"
#include "platform/Log.h"

namespace {

// The peer id is kept in the ENet peer's user data; 0 means "no record".
NetPeerId IdOf(ENetPeer* peer) {
    return static_cast<NetPeerId>(reinterpret_cast<std::uintptr_t>(peer->data));
}

void SetId(ENetPeer* peer, NetPeerId id) {
    peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
}

std::string AddressText(const ENetAddress& address) {
    char text[64] = {0};
    if (enet_address_get_host_ip(&address, text, sizeof text) != 0) {
        return "?";
    }
    return std::string(text) + ":" + std::to_string(address.port);
}

}  // namespace

EnetServerHost::~EnetServerHost() {
    Stop();
}

bool EnetServerHost::Start(const HostSettings& settings) {
    if (host_ != nullptr || settings.maxPeers < 1 ||
        settings.maxPeers > ENET_PROTOCOL_MAXIMUM_PEER_ID) {
        return false;
    }
    if (!EnetLibrary::Acquire()) {
        Log::Error("server: ENet could not be initialised");
        return false;
    }
    libraryHeld_ = true;
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, settings.bindAddress.c_str()) != 0) {
        Log::Error("server: bad bind address " + settings.bindAddress);
        Stop();
        return false;
    }
    address.port = static_cast<enet_uint16>(settings.port);
    host_ = enet_host_create(&address, static_cast<size_t>(settings.maxPeers),
                             EnetLibrary::ChannelCount, 0, 0);
    if (host_ == nullptr) {
        Log::Error("server: could not bind " + settings.bindAddress + ":" +
                   std::to_string(settings.port));
        Stop();
        return false;
    }
    host_->maximumPacketSize = settings.maxPacketBytes;
    host_->maximumWaitingData = settings.maxWaitingBytes;
    // One above our own limit, so that our check answers with a reason code first.
    host_->duplicatePeers = static_cast<size_t>(settings.peersPerAddress) + 1;
    settings_ = settings;
    keyHash_ = ConnectionKey::Hash(settings.key);
    boundPort_ = settings.port;
    ENetAddress bound{};
    if (enet_socket_get_address(host_->socket, &bound) == 0) {
        boundPort_ = bound.port;
    }
    return true;
}

EnetServerHost::PeerRecord* EnetServerHost::Find(ENetPeer* peer, NetPeerId& id) {
    id = IdOf(peer);
    auto it = peers_.find(id);
    if (id == 0 || it == peers_.end() || it->second.peer != peer) {
        return nullptr;
    }
    return &it->second;
}

void EnetServerHost::Refuse(ENetPeer* peer, DisconnectReason reason) {
    SetId(peer, 0);
    enet_peer_disconnect_now(peer, static_cast<enet_uint32>(reason));
}

void EnetServerHost::HandleConnect(ENetPeer* peer, std::uint32_t data) {
    if (data != keyHash_) {
        Log::Info("server: refused " + AddressText(peer->address) + " (wrong key)");
        Refuse(peer, DisconnectReason::WrongKey);
        return;
    }
    int sameAddress = 0;
    for (const auto& [id, record] : peers_) {
        if (record.peer->address.host == peer->address.host) {
            ++sameAddress;
        }
    }
    if (sameAddress >= settings_.peersPerAddress) {
        Log::Info("server: refused " + AddressText(peer->address) + " (too many from address)");
        Refuse(peer, DisconnectReason::TooManyFromAddress);
        return;
    }
    const NetPeerId id = nextPeer_++;
    SetId(peer, id);
    peers_[id] = PeerRecord{peer, false,
                            Clock::now() + std::chrono::milliseconds(settings_.handshakeTimeoutMs)};
    enet_peer_ping_interval(peer, static_cast<enet_uint32>(settings_.updateIntervalMs));
    const auto timeout = static_cast<enet_uint32>(settings_.disconnectTimeoutMs);
    enet_peer_timeout(peer, 0, timeout, timeout);
}

void EnetServerHost::HandleReceive(NetworkEventHandler& handler, ENetPeer* peer,
                                   unsigned char channel, std::span<const std::uint8_t> data) {
    NetPeerId id = 0;
    PeerRecord* record = Find(peer, id);
    if (record == nullptr) {
        return;
    }
    if (!record->accepted) {
        NetDataReader reader(data);
        const std::string presented = reader.GetString();
        const bool ok = channel == EnetLibrary::HandshakeChannel && !reader.Failed() &&
                        reader.EndOfData() && ConnectionKey::Matches(presented, settings_.key);
        if (!ok) {
            Log::Info("server: refused " + AddressText(peer->address) + " (bad handshake)");
            peers_.erase(id);
            SetId(peer, 0);
            enet_peer_disconnect_later(peer, static_cast<enet_uint32>(DisconnectReason::WrongKey));
            return;
        }
        record->accepted = true;
        NetDataWriter reply;
        (void)reply.PutString(EnetLibrary::Accepted);
        ENetPacket* packet =
            enet_packet_create(reply.Data().data(), reply.Length(), ENET_PACKET_FLAG_RELIABLE);
        if (enet_peer_send(peer, EnetLibrary::HandshakeChannel, packet) != 0) {
            enet_packet_destroy(packet);
        }
        Log::Debug("server: peer " + std::to_string(id) + " from " + AddressText(peer->address) +
                   " accepted");
        handler.OnPeerConnected(id);
        return;
    }
    if (channel != EnetLibrary::GameChannel) {
        peers_.erase(id);
        SetId(peer, 0);
        enet_peer_disconnect_later(peer,
                                   static_cast<enet_uint32>(DisconnectReason::ProtocolViolation));
        handler.OnPeerDisconnected(id, DisconnectReason::ProtocolViolation);
        return;
    }
    handler.OnNetworkReceive(id, data);
}

void EnetServerHost::HandleDisconnect(NetworkEventHandler& handler, ENetPeer* peer,
                                      std::uint32_t data) {
    NetPeerId id = 0;
    PeerRecord* record = Find(peer, id);
    if (record == nullptr) {
        return;
    }
    const bool accepted = record->accepted;
    peers_.erase(id);
    SetId(peer, 0);
    if (accepted) {
        // A timed-out peer reports data 0 like a clean stop; ENet does not tell them apart.
        const auto reason = data <= static_cast<std::uint32_t>(DisconnectReason::Refused)
                                ? static_cast<DisconnectReason>(data)
                                : DisconnectReason::Closed;
        handler.OnPeerDisconnected(id, reason);
    }
}

void EnetServerHost::ExpireHandshakes() {
    const auto now = Clock::now();
    for (auto it = peers_.begin(); it != peers_.end();) {
        if (!it->second.accepted && now >= it->second.handshakeDeadline) {
            ENetPeer* peer = it->second.peer;
            it = peers_.erase(it);
            Refuse(peer, DisconnectReason::HandshakeTimeout);
        } else {
            ++it;
        }
    }
}

void EnetServerHost::Poll(NetworkEventHandler& handler, int waitMs) {
    if (host_ == nullptr) {
        return;
    }
    // Bounded, so that a stream of packets cannot keep the caller from its timers; what is left
    // is delivered by the next Poll.
    constexpr int kMaxEventsPerPoll = 20000;
    ENetEvent event;
    int serviced =
        enet_host_service(host_, &event, static_cast<enet_uint32>(waitMs < 0 ? 0 : waitMs));
    for (int handled = 0; host_ != nullptr && serviced > 0 && handled < kMaxEventsPerPoll;
         ++handled) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                HandleConnect(event.peer, event.data);
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                HandleReceive(
                    handler, event.peer, event.channelID,
                    std::span<const std::uint8_t>(event.packet->data, event.packet->dataLength));
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                HandleDisconnect(handler, event.peer, event.data);
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
        if (host_ == nullptr) {
            return;
        }
        if (handled + 1 < kMaxEventsPerPoll) {
            serviced = enet_host_check_events(host_, &event);
            if (serviced == 0) {
                serviced = enet_host_service(host_, &event, 0);
            }
        }
    }
    if (serviced < 0) {
        handler.OnNetworkError(serviced);
    }
    if (host_ != nullptr) {
        ExpireHandshakes();
        enet_host_flush(host_);
    }
}

bool EnetServerHost::Send(NetPeerId id, std::span<const std::uint8_t> message) {
    auto it = peers_.find(id);
    if (host_ == nullptr || it == peers_.end() || !it->second.accepted) {
        return false;
    }
    ENetPacket* packet =
        enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet == nullptr) {
        return false;
    }
    if (enet_peer_send(it->second.peer, EnetLibrary::GameChannel, packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

void EnetServerHost::Disconnect(NetPeerId id, DisconnectReason reason) {
    auto it = peers_.find(id);
    if (it == peers_.end()) {
        return;
    }
    ENetPeer* peer = it->second.peer;
    peers_.erase(it);
    SetId(peer, 0);
    enet_peer_disconnect_later(peer, static_cast<enet_uint32>(reason));
}

void EnetServerHost::Stop() {
    if (host_ != nullptr) {
        for (auto& [id, record] : peers_) {
            SetId(record.peer, 0);
            enet_peer_disconnect_now(record.peer,
                                     static_cast<enet_uint32>(DisconnectReason::ServerShutdown));
        }
        peers_.clear();
        enet_host_flush(host_);
        enet_host_destroy(host_);
        host_ = nullptr;
    }
    if (libraryHeld_) {
        EnetLibrary::Release();
        libraryHeld_ = false;
    }
}
