#include "backends/enet/EnetServerHost.h"

#include <enet/enet.h>
#include <poll.h>

#include <string>
#include <thread>

#include "backends/enet/EnetLibrary.h"
#include "online/NetDataReader.h"
#include "online/NetDataWriter.h"
#include "platform/ConnectionKey.h"
#include "platform/Log.h"

namespace {

// Bounds of one Poll, so that a stream of packets cannot keep the caller from its timers; what
// is left is delivered by the next Poll.
constexpr int kMaxEventsPerPoll = 20000;
constexpr int kMaxPassesPerPoll = 64;
// ENet reads at most this many datagrams in one service pass.
constexpr int kDatagramsPerPass = 256;
// Room for bursts of traffic between two service passes.
constexpr int kReceiveBufferBytes = 4 * 1024 * 1024;

// The host whose Poll is running on this thread: ENet's intercept callback has no user data.
thread_local EnetServerHost* gServicing = nullptr;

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

bool Readable(ENetSocket socket, int waitMs) {
    pollfd fd{socket, POLLIN, 0};
    return ::poll(&fd, 1, waitMs) > 0 && (fd.revents & POLLIN) != 0;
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
    host_->intercept = &EnetServerHost::Intercept;
    // The kernel caps this at net.core.rmem_max; a smaller buffer still works.
    (void)enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, kReceiveBufferBytes);
    settings_ = settings;
    keyHash_ = ConnectionKey::Hash(settings.key);
    gate_.emplace(keyHash_);
    counters_ = Counters{};
    boundPort_ = settings.port;
    ENetAddress bound{};
    if (enet_socket_get_address(host_->socket, &bound) == 0) {
        boundPort_ = bound.port;
    }
    return true;
}

int EnetServerHost::Intercept(ENetHost* host, ENetEvent*) {
    EnetServerHost* self = gServicing;
    if (self == nullptr || self->host_ != host) {
        return 0;
    }
    return self->Inspect();
}

int EnetServerHost::Inspect() {
    ++counters_.datagrams;
    ++datagramsThisPass_;
    const EnetConnectGate::Decision decision = gate_->Inspect(
        std::span<const std::uint8_t>(host_->receivedData, host_->receivedDataLength));
    switch (decision.verdict) {
        case EnetConnectGate::Verdict::Pass:
            return 0;
        case EnetConnectGate::Verdict::Drop:
            ++counters_.dropped;
            return 1;
        case EnetConnectGate::Verdict::Refuse:
            break;
    }
    ++counters_.refusedConnects;
    // Answered so that a client with the wrong key learns why, but never faster than the
    // limit: the answer is smaller than the request, and a flood gets silence.
    if (refusals_.Allow(Clock::now())) {
        const EnetConnectGate::Refusal refusal = EnetConnectGate::RefusalFor(
            decision.clientPeerId, static_cast<std::uint32_t>(DisconnectReason::WrongKey));
        ENetBuffer buffer;
        buffer.data = const_cast<std::uint8_t*>(refusal.data());
        buffer.dataLength = refusal.size();
        if (enet_socket_send(host_->socket, &host_->receivedAddress, &buffer, 1) > 0) {
            ++counters_.refusalsSent;
        }
    }
    return 1;
}

EnetServerHost::PeerRecord* EnetServerHost::Find(ENetPeer* peer, NetPeerId& id) {
    id = IdOf(peer);
    auto it = peers_.find(id);
    if (id == 0 || it == peers_.end() || it->second.peer != peer) {
        return nullptr;
    }
    return &it->second;
}

void EnetServerHost::Forget(NetPeerId id) {
    auto it = peers_.find(id);
    if (it == peers_.end()) {
        return;
    }
    auto count = perAddress_.find(it->second.addressHost);
    if (count != perAddress_.end() && --count->second <= 0) {
        perAddress_.erase(count);
    }
    if (!it->second.accepted) {
        --pendingCount_;
    }
    SetId(it->second.peer, 0);
    peers_.erase(it);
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
    const std::uint32_t addressHost = peer->address.host;
    int& fromAddress = perAddress_[addressHost];
    if (fromAddress >= settings_.peersPerAddress) {
        Log::Info("server: refused " + AddressText(peer->address) + " (too many from address)");
        if (fromAddress == 0) {
            perAddress_.erase(addressHost);
        }
        Refuse(peer, DisconnectReason::TooManyFromAddress);
        return;
    }
    ++fromAddress;
    const NetPeerId id = nextPeer_++;
    SetId(peer, id);
    peers_[id] = PeerRecord{peer, addressHost, false};
    ++pendingCount_;
    pending_.push_back(
        {Clock::now() + std::chrono::milliseconds(settings_.handshakeTimeoutMs), id});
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
            Forget(id);
            enet_peer_disconnect_later(peer, static_cast<enet_uint32>(DisconnectReason::WrongKey));
            unflushed_ = true;
            return;
        }
        record->accepted = true;
        --pendingCount_;
        NetDataWriter reply;
        (void)reply.PutString(EnetLibrary::Accepted);
        ENetPacket* packet =
            enet_packet_create(reply.Data().data(), reply.Length(), ENET_PACKET_FLAG_RELIABLE);
        if (enet_peer_send(peer, EnetLibrary::HandshakeChannel, packet) != 0) {
            enet_packet_destroy(packet);
        }
        unflushed_ = true;
        if (Log::Enabled(LogLevel::Debug)) {
            Log::Debug("server: peer " + std::to_string(id) + " from " +
                       AddressText(peer->address) + " accepted");
        }
        handler.OnPeerConnected(id);
        return;
    }
    if (channel != EnetLibrary::GameChannel) {
        Forget(id);
        enet_peer_disconnect_later(peer,
                                   static_cast<enet_uint32>(DisconnectReason::ProtocolViolation));
        unflushed_ = true;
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
    Forget(id);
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
    while (!pending_.empty() && now >= pending_.front().deadline) {
        const NetPeerId id = pending_.front().id;
        pending_.pop_front();
        auto it = peers_.find(id);
        if (it == peers_.end() || it->second.accepted) {
            continue;  // accepted or gone in time
        }
        ENetPeer* peer = it->second.peer;
        Forget(id);
        Refuse(peer, DisconnectReason::HandshakeTimeout);
    }
}

void EnetServerHost::Handle(NetworkEventHandler& handler, ENetEvent& event) {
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
}

void EnetServerHost::Service(NetworkEventHandler& handler) {
    EnetServerHost* const outer = gServicing;
    gServicing = this;
    int handled = 0;
    for (int pass = 0; host_ != nullptr && pass < kMaxPassesPerPoll; ++pass) {
        // One pass reads what the socket holds (up to 256 datagrams, fewer when a connection
        // event comes first), answers it, and queues the events; they are drained here.
        ENetEvent event;
        datagramsThisPass_ = 0;
        int serviced = enet_host_service(host_, &event, 0);
        ++counters_.services;
        if (serviced < 0) {
            handler.OnNetworkError(serviced);
            break;
        }
        while (serviced > 0 && host_ != nullptr && handled < kMaxEventsPerPoll) {
            Handle(handler, event);
            ++handled;
            if (host_ != nullptr) {
                serviced = enet_host_check_events(host_, &event);
            }
        }
        backlog_ = serviced > 0;
        // Another pass only when this one stopped at ENet's limit of datagrams a pass: each
        // pass walks every peer slot, and what trickles in meanwhile can wait for the next Poll.
        if (host_ == nullptr || backlog_ || datagramsThisPass_ < kDatagramsPerPass) {
            break;
        }
    }
    gServicing = outer;
    lastService_ = Clock::now();
    if (host_ != nullptr) {
        ExpireHandshakes();
        if (unflushed_) {
            unflushed_ = false;
            enet_host_flush(host_);
        }
    }
}

void EnetServerHost::Poll(NetworkEventHandler& handler, int waitMs) {
    if (host_ == nullptr) {
        return;
    }
    // Waiting on the socket here rather than in enet_host_service, which walks every peer slot
    // each time it wakes; the pass that follows serves all the traffic that came meanwhile.
    if (!backlog_ && Readable(host_->socket, waitMs < 0 ? 0 : waitMs) &&
        serviceInterval_.count() > 0) {
        const auto next = lastService_ + serviceInterval_;
        if (Clock::now() < next) {
            std::this_thread::sleep_until(next);
        }
    }
    Service(handler);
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
    unflushed_ = true;
    return true;
}

void EnetServerHost::Disconnect(NetPeerId id, DisconnectReason reason) {
    auto it = peers_.find(id);
    if (it == peers_.end()) {
        return;
    }
    ENetPeer* peer = it->second.peer;
    Forget(id);
    enet_peer_disconnect_later(peer, static_cast<enet_uint32>(reason));
    unflushed_ = true;
}

void EnetServerHost::Stop() {
    if (host_ != nullptr) {
        for (auto& [id, record] : peers_) {
            SetId(record.peer, 0);
            enet_peer_disconnect_now(record.peer,
                                     static_cast<enet_uint32>(DisconnectReason::ServerShutdown));
        }
        peers_.clear();
        perAddress_.clear();
        pending_.clear();
        pendingCount_ = 0;
        enet_host_flush(host_);
        enet_host_destroy(host_);
        host_ = nullptr;
    }
    gate_.reset();
    if (libraryHeld_) {
        EnetLibrary::Release();
        libraryHeld_ = false;
    }
}
