#include "backends/enet/EnetServerHost.h"

#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>

#include "backends/enet/EnetLibrary.h"
#include "platform/ConnectionKey.h"
#include "platform/Log.h"
#include "protocol/NetDataReader.h"
#include "protocol/NetDataWriter.h"

namespace {

// Bounds of one Poll, so that a stream of packets cannot keep the caller from its timers; what
// is left is delivered by the next Poll.
constexpr int kMaxEventsPerPoll = 20000;
constexpr int kMaxPassesPerPoll = 64;
// ENet reads at most this many datagrams in one service pass.
constexpr int kDatagramsPerPass = 256;
// Room for bursts of traffic between two service passes.
constexpr int kReceiveBufferBytes = 4 * 1024 * 1024;
// Every host gets a pass at least this often, traffic or not, for ENet's own timers.
constexpr auto kHousekeeping = std::chrono::milliseconds(50);
// How often idle address records are forgotten.
constexpr auto kExpiryInterval = std::chrono::seconds(5);
// ENet itself takes packets up to this multiple of our limit, so that a larger packet reaches
// our check (and an answer) instead of being dropped by ENet in silence.
constexpr std::size_t kEnetPacketHeadroom = 4;
// Peer slots per host when the count is chosen automatically, and the most hosts.
constexpr int kSlotsPerShard = 64;
constexpr int kMaxShards = 32;

// The host whose Poll is running on this thread: ENet's intercept callback has no user data.
thread_local EnetServerHost* gServicing = nullptr;

// The peer id is kept in the ENet peer's user data; 0 means "no record".
NetPeerId IdOf(ENetPeer* peer) {
    return static_cast<NetPeerId>(reinterpret_cast<std::uintptr_t>(peer->data));
}

void SetId(ENetPeer* peer, NetPeerId id) {
    peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
}

AddressKey KeyOf(const ENetAddress& address) {
    return AddressKey::FromIpv4(address.host);
}

std::string AddressText(const AddressKey& address, std::uint16_t port) {
    return address.Text() + ":" + std::to_string(port);
}

std::string AddressText(const ENetAddress& address) {
    return AddressText(KeyOf(address), address.port);
}

// Sockets that share a port may all bind it, so the port is first taken alone for a moment:
// another server on it (shared or not) makes that fail. Port 0 becomes the free port found.
bool ProbePort(ENetAddress& address) {
    const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (probe < 0) {
        return false;
    }
    sockaddr_in bind{};
    bind.sin_family = AF_INET;
    bind.sin_addr.s_addr = address.host;
    bind.sin_port = htons(address.port);
    socklen_t length = sizeof bind;
    const bool ok = ::bind(probe, reinterpret_cast<const sockaddr*>(&bind), sizeof bind) == 0 &&
                    ::getsockname(probe, reinterpret_cast<sockaddr*>(&bind), &length) == 0;
    ::close(probe);
    if (ok) {
        address.port = ntohs(bind.sin_port);
    }
    return ok;
}

// A host whose socket is not bound yet, so that SO_REUSEPORT can be set before binding.
ENetHost* CreateShard(const ENetAddress& address, std::size_t slots, bool share) {
    ENetHost* host = enet_host_create(nullptr, slots, EnetLibrary::ChannelCount, 0, 0);
    if (host == nullptr) {
        return nullptr;
    }
    const int on = 1;
    sockaddr_in bind{};
    bind.sin_family = AF_INET;
    bind.sin_addr.s_addr = address.host;  // ENet keeps the address in network order
    bind.sin_port = htons(address.port);
    if ((share && ::setsockopt(host->socket, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0) ||
        ::bind(host->socket, reinterpret_cast<const sockaddr*>(&bind), sizeof bind) != 0) {
        enet_host_destroy(host);
        return nullptr;
    }
    (void)enet_socket_get_address(host->socket, &host->address);
    return host;
}

}  // namespace

EnetServerHost::~EnetServerHost() {
    Stop();
}

bool EnetServerHost::Start(const HostSettings& settings) {
    if (!shards_.empty() || settings.maxPeers < 1 ||
        settings.maxPeers > ENET_PROTOCOL_MAXIMUM_PEER_ID) {
        return false;
    }
    if (!EnetLibrary::Acquire()) {
        Log::Error("server: ENet could not be initialised");
        return false;
    }
    libraryHeld_ = true;
    const int count = shardRequest_ > 0
                          ? shardRequest_
                          : std::clamp(settings.maxPeers / kSlotsPerShard, 1, kMaxShards);
    if (!OpenShards(settings, count)) {
        Stop();
        return false;
    }
    settings_ = settings;
    keyHash_ = ConnectionKey::Hash(settings.key);
    cookies_.emplace();
    if (!cookies_->Ready()) {
        Log::Error("server: no random source for the connect cookies");
        Stop();
        return false;
    }
    AddressBook::Limits limits;
    limits.peersPerAddress = settings.peersPerAddress;
    limits.attemptBurst = settings.connectBurstPerAddress;
    book_.emplace(limits);
    tally_ = RefusalTally{};
    counters_ = Counters{};
    boundPort_ = shards_.front().host->address.port;
    lastFullService_ = Clock::now();
    return true;
}

bool EnetServerHost::OpenShards(const HostSettings& settings, int count) {
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, settings.bindAddress.c_str()) != 0) {
        Log::Error("server: bad bind address " + settings.bindAddress);
        return false;
    }
    address.port = static_cast<enet_uint16>(settings.port);
    // The kernel does not spread clients exactly evenly: every host has room for twice its
    // share, and the limit of peers is kept over all of them.
    const std::size_t slots =
        count == 1 ? static_cast<std::size_t>(settings.maxPeers)
                   : std::min<std::size_t>(ENET_PROTOCOL_MAXIMUM_PEER_ID,
                                           2 * static_cast<std::size_t>(settings.maxPeers) /
                                                   static_cast<std::size_t>(count) +
                                               8);
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ < 0) {
        Log::Error("server: epoll is not available");
        return false;
    }
    if (count > 1 && !ProbePort(address)) {
        Log::Error("server: could not bind " + settings.bindAddress + ":" +
                   std::to_string(settings.port));
        return false;
    }
    for (int i = 0; i < count; ++i) {
        ENetHost* host = CreateShard(address, slots, count > 1);
        if (host == nullptr) {
            Log::Error("server: could not bind " + settings.bindAddress + ":" +
                       std::to_string(settings.port));
            return false;
        }
        // Port 0 picks a free port for the first host; the others join it.
        address.port = host->address.port;
        host->maximumPacketSize = settings.maxPacketBytes * kEnetPacketHeadroom;
        host->maximumWaitingData = std::max(settings.maxWaitingBytes, 2 * host->maximumPacketSize);
        // One above our own limit, so that our check answers with a reason code first.
        host->duplicatePeers = static_cast<size_t>(settings.peersPerAddress) + 1;
        host->intercept = &EnetServerHost::Intercept;
        // The kernel caps this at net.core.rmem_max; a smaller buffer still works.
        (void)enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF,
                                     kReceiveBufferBytes / count);
        shards_.push_back(Shard{host});
        epoll_event watch{};
        watch.events = EPOLLIN;
        watch.data.u32 = static_cast<std::uint32_t>(i);
        if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, host->socket, &watch) != 0) {
            return false;
        }
    }
    return true;
}

int EnetServerHost::Intercept(ENetHost* host, ENetEvent*) {
    EnetServerHost* self = gServicing;
    return self == nullptr ? 0 : self->Inspect(host);
}

int EnetServerHost::Inspect(ENetHost* host) {
    ++counters_.datagrams;
    ++datagramsThisPass_;
    const std::span<const std::uint8_t> bytes(host->receivedData, host->receivedDataLength);
    const EnetConnectGate::Datagram datagram = EnetConnectGate::Classify(bytes);
    switch (datagram.kind) {
        case EnetConnectGate::Kind::PeerTraffic:
            return InspectPeerTraffic(host, datagram, bytes);
        case EnetConnectGate::Kind::Junk:
            ++counters_.dropped;
            tally_.Count(RefusalTally::Silent::Junk, Clock::now());
            return 1;
        case EnetConnectGate::Kind::CookieRequest:
            AnswerCookie(host, datagram.nonce);
            return 1;
        case EnetConnectGate::Kind::Connect:
            return InspectConnect(host, datagram);
    }
    return 1;
}

int EnetServerHost::InspectPeerTraffic(ENetHost* host, const EnetConnectGate::Datagram& datagram,
                                       std::span<const std::uint8_t> bytes) {
    if (EnetConnectGate::LargestFragmentedPacket(bytes) <= settings_.maxPacketBytes) {
        return 0;
    }
    // The checks ENet makes before it takes a datagram for a peer, so that a forged datagram
    // cannot get another player dropped.
    if (datagram.peerSlot >= host->peerCount) {
        return 1;
    }
    ENetPeer* peer = &host->peers[datagram.peerSlot];
    const bool genuine = peer->state != ENET_PEER_STATE_DISCONNECTED &&
                         peer->state != ENET_PEER_STATE_ZOMBIE &&
                         peer->address.host == host->receivedAddress.host &&
                         peer->address.port == host->receivedAddress.port &&
                         (peer->outgoingPeerID >= ENET_PROTOCOL_MAXIMUM_PEER_ID ||
                          datagram.session == peer->incomingSessionID);
    if (genuine && IdOf(peer) != 0 &&
        std::find(oversized_.begin(), oversized_.end(), peer) == oversized_.end()) {
        oversized_.push_back(peer);
    }
    return 1;
}

void EnetServerHost::AnswerCookie(ENetHost* host, std::uint32_t nonce) {
    // No rate limit is needed: the answer is smaller than the request, and nothing is kept.
    const std::uint32_t cookie =
        cookies_->Issue(KeyOf(host->receivedAddress), host->receivedAddress.port, Clock::now());
    const ConnectCookie::Answer answer = ConnectCookie::MakeAnswer(nonce, cookie);
    ENetBuffer buffer;
    buffer.data = const_cast<std::uint8_t*>(answer.data());
    buffer.dataLength = answer.size();
    if (enet_socket_send(host->socket, &host->receivedAddress, &buffer, 1) > 0) {
        ++counters_.cookiesIssued;
    }
}

int EnetServerHost::InspectConnect(ENetHost* host, const EnetConnectGate::Datagram& datagram) {
    const ENetAddress& from = host->receivedAddress;
    // ENet resends a connect until it is verified; a resend belongs to a peer already admitted,
    // and ENet itself ignores it.
    for (std::size_t i = 0; i < host->peerCount; ++i) {
        const ENetPeer& peer = host->peers[i];
        if (peer.state != ENET_PEER_STATE_DISCONNECTED && peer.connectID == datagram.connectId &&
            peer.address.host == from.host && peer.address.port == from.port) {
            return 0;
        }
    }
    const auto now = Clock::now();
    const AddressKey address = KeyOf(from);
    const bool cookie = cookies_->Check(address, from.port, datagram.data, now);
    if (!cookie) {
        if (datagram.data != keyHash_ && settings_.legacyConnects) {
            // What a protocol-1 client with another key sends: it is told so, as it always was.
            RefuseBeforeEnet(host, datagram, DisconnectReason::WrongKey);
            return 1;
        }
        if (datagram.data != keyHash_) {
            // The sender has not shown that it receives at its address: no answer, no record.
            ++counters_.refusedConnects;
            ++counters_.noCookie;
            tally_.Count(RefusalTally::Silent::NoCookie, now);
            return 1;
        }
        if (!settings_.legacyConnects) {
            RefuseBeforeEnet(host, datagram, DisconnectReason::UnsupportedVersion);
            return 1;
        }
        if (pendingLegacy_ >= std::max(1, settings_.maxPeers / 4)) {
            RefuseBeforeEnet(host, datagram, DisconnectReason::ServerFull);
            return 1;
        }
    }
    if (peers_.size() >= static_cast<std::size_t>(settings_.maxPeers)) {
        RefuseBeforeEnet(host, datagram, DisconnectReason::ServerFull);
        return 1;
    }
    switch (book_->Attempt(address, now)) {
        case AddressBook::Verdict::Allow:
            return 0;
        case AddressBook::Verdict::BackingOff:
            RefuseBeforeEnet(host, datagram, DisconnectReason::Flooding);
            return 1;
        case AddressBook::Verdict::TooMany:
            RefuseBeforeEnet(host, datagram, DisconnectReason::TooManyFromAddress);
            return 1;
        case AddressBook::Verdict::Full:
            RefuseBeforeEnet(host, datagram, DisconnectReason::ServerFull);
            return 1;
    }
    return 1;
}

void EnetServerHost::RefuseBeforeEnet(ENetHost* host, const EnetConnectGate::Datagram& datagram,
                                      DisconnectReason reason) {
    ++counters_.refusedConnects;
    NoteRefusal(reason, KeyOf(host->receivedAddress), host->receivedAddress.port);
    // Answered so that the client learns why, but never faster than the limit: the answer is
    // smaller than the request, and a flood gets silence.
    if (refusals_.Allow(Clock::now())) {
        const EnetConnectGate::Refusal refusal =
            EnetConnectGate::RefusalFor(datagram.clientPeerId, static_cast<std::uint32_t>(reason));
        ENetBuffer buffer;
        buffer.data = const_cast<std::uint8_t*>(refusal.data());
        buffer.dataLength = refusal.size();
        if (enet_socket_send(host->socket, &host->receivedAddress, &buffer, 1) > 0) {
            ++counters_.refusalsSent;
        }
    }
}

void EnetServerHost::NoteRefusal(DisconnectReason reason, const AddressKey& address,
                                 std::uint16_t port) {
    const auto now = Clock::now();
    tally_.Count(reason, now);
    std::uint64_t suppressed = 0;
    if (book_ && book_->LogDue(address, now, suppressed)) {
        Log::Info("server: refused " + AddressText(address, port) + " (" +
                  DisconnectReasonName(reason) + ", code " +
                  std::to_string(static_cast<int>(reason)) + ")" +
                  (suppressed > 0 ? "; " + std::to_string(suppressed) +
                                        " more refusals of this address since its last line"
                                  : ""));
    }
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
    book_->RemovePeer(it->second.address, Clock::now());
    if (!it->second.accepted) {
        --pendingCount_;
        pendingLegacy_ -= it->second.legacy ? 1 : 0;
    }
    SetId(it->second.peer, 0);
    peers_.erase(it);
}

void EnetServerHost::Refuse(ENetPeer* peer, DisconnectReason reason) {
    SetId(peer, 0);
    enet_peer_disconnect_now(peer, static_cast<enet_uint32>(reason));
}

void EnetServerHost::HandleConnect(std::size_t shard, ENetPeer* peer, std::uint32_t data) {
    // The gate admitted this connect. Several connects of one pass all passed it before any of
    // them was counted, so the caps are checked again here.
    const AddressKey address = KeyOf(peer->address);
    const int fromAddress = book_->Peers(address);
    if (fromAddress >= settings_.peersPerAddress) {
        NoteRefusal(DisconnectReason::TooManyFromAddress, address, peer->address.port);
        Refuse(peer, DisconnectReason::TooManyFromAddress);
        return;
    }
    if (peers_.size() >= static_cast<std::size_t>(settings_.maxPeers)) {
        NoteRefusal(DisconnectReason::ServerFull, address, peer->address.port);
        Refuse(peer, DisconnectReason::ServerFull);
        return;
    }
    book_->AddPeer(address, Clock::now());
    const NetPeerId id = nextPeer_++;
    SetId(peer, id);
    // A cookie equal to the key's hash is a 1 in 2^32 chance and costs only this count.
    const bool legacy = data == keyHash_;
    peers_[id] = PeerRecord{peer, address, shard, false, legacy};
    ++pendingCount_;
    pendingLegacy_ += legacy ? 1 : 0;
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
            NoteRefusal(DisconnectReason::WrongKey, record->address, peer->address.port);
            const std::size_t shard = record->shard;
            Forget(id);
            enet_peer_disconnect_later(peer, static_cast<enet_uint32>(DisconnectReason::WrongKey));
            MarkUnflushed(shard);
            return;
        }
        record->accepted = true;
        --pendingCount_;
        pendingLegacy_ -= record->legacy ? 1 : 0;
        NetDataWriter reply;
        (void)reply.PutString(EnetLibrary::Accepted);
        ENetPacket* packet =
            enet_packet_create(reply.Data().data(), reply.Length(), ENET_PACKET_FLAG_RELIABLE);
        if (enet_peer_send(peer, EnetLibrary::HandshakeChannel, packet) != 0) {
            enet_packet_destroy(packet);
        }
        MarkUnflushed(record->shard);
        if (Log::Enabled(LogLevel::Debug)) {
            Log::Debug("server: peer " + std::to_string(id) + " from " +
                       AddressText(peer->address) + " accepted");
        }
        handler.OnPeerConnected(id);
        return;
    }
    if (data.size() > settings_.maxPacketBytes) {
        oversized_.push_back(peer);
        DropOversized(handler);
        return;
    }
    if (channel != EnetLibrary::GameChannel) {
        NoteRefusal(DisconnectReason::ProtocolViolation, record->address, peer->address.port);
        const std::size_t shard = record->shard;
        Forget(id);
        enet_peer_disconnect_later(peer,
                                   static_cast<enet_uint32>(DisconnectReason::ProtocolViolation));
        MarkUnflushed(shard);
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
        const auto reason = data <= static_cast<std::uint32_t>(DisconnectReason::PacketTooLarge)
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
        NoteRefusal(DisconnectReason::HandshakeTimeout, it->second.address, peer->address.port);
        Forget(id);
        Refuse(peer, DisconnectReason::HandshakeTimeout);
    }
}

void EnetServerHost::DropOversized(NetworkEventHandler& handler) {
    std::vector<ENetPeer*> peers;
    peers.swap(oversized_);
    for (ENetPeer* peer : peers) {
        NetPeerId id = 0;
        PeerRecord* record = Find(peer, id);
        if (record == nullptr) {
            continue;
        }
        const bool accepted = record->accepted;
        const std::size_t shard = record->shard;
        NoteRefusal(DisconnectReason::PacketTooLarge, record->address, peer->address.port);
        Forget(id);
        // Not after queued messages: the peer's own traffic is what is being refused.
        enet_peer_disconnect(peer, static_cast<enet_uint32>(DisconnectReason::PacketTooLarge));
        MarkUnflushed(shard);
        if (accepted) {
            handler.OnPeerDisconnected(id, DisconnectReason::PacketTooLarge);
        }
    }
}

void EnetServerHost::Handle(NetworkEventHandler& handler, std::size_t shard, ENetEvent& event) {
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            HandleConnect(shard, event.peer, event.data);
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

bool EnetServerHost::WaitForTraffic(int waitMs) {
    ready_.resize(shards_.size());
    const int count = ::epoll_wait(epoll_, ready_.data(), static_cast<int>(ready_.size()), waitMs);
    for (int i = 0; i < count; ++i) {
        shards_[ready_[static_cast<std::size_t>(i)].data.u32].readable = true;
    }
    return count > 0;
}

void EnetServerHost::ServiceShard(NetworkEventHandler& handler, std::size_t index, int& handled) {
    for (int pass = 0; index < shards_.size() && pass < kMaxPassesPerPoll; ++pass) {
        // One pass reads what the socket holds (up to 256 datagrams, fewer when a connection
        // event comes first), answers it, and queues the events; they are drained here.
        ENetHost* host = shards_[index].host;
        ENetEvent event;
        datagramsThisPass_ = 0;
        int serviced = enet_host_service(host, &event, 0);
        ++counters_.services;
        if (serviced < 0) {
            handler.OnNetworkError(serviced);
            return;
        }
        while (serviced > 0 && index < shards_.size() && handled < kMaxEventsPerPoll) {
            Handle(handler, index, event);
            ++handled;
            if (index < shards_.size()) {
                serviced = enet_host_check_events(host, &event);
            }
        }
        if (index >= shards_.size()) {
            return;  // the handler stopped the host
        }
        if (!oversized_.empty()) {
            DropOversized(handler);
            if (index >= shards_.size()) {
                return;
            }
        }
        shards_[index].backlog = serviced > 0;
        // Another pass only when this one stopped at ENet's limit of datagrams a pass: each
        // pass walks every peer slot, and what trickles in meanwhile can wait for the next Poll.
        if (shards_[index].backlog || datagramsThisPass_ < kDatagramsPerPass) {
            return;
        }
    }
}

void EnetServerHost::Service(NetworkEventHandler& handler) {
    EnetServerHost* const outer = gServicing;
    gServicing = this;
    const auto now = Clock::now();
    const bool everyShard = now - lastFullService_ >= kHousekeeping;
    if (everyShard) {
        lastFullService_ = now;
    }
    int handled = 0;
    for (std::size_t i = 0; i < shards_.size(); ++i) {
        if (everyShard || shards_[i].readable || shards_[i].backlog) {
            shards_[i].readable = false;
            ServiceShard(handler, i, handled);
        }
    }
    gServicing = outer;
    lastService_ = Clock::now();
    if (!shards_.empty()) {
        ExpireHandshakes();
        const auto now = Clock::now();
        tally_.Summarize(now);
        if (now >= nextExpiry_) {
            nextExpiry_ = now + kExpiryInterval;
            book_->Expire(now);
        }
    }
    for (Shard& shard : shards_) {
        if (shard.unflushed) {
            shard.unflushed = false;
            enet_host_flush(shard.host);
        }
    }
}

void EnetServerHost::Poll(NetworkEventHandler& handler, int waitMs) {
    if (shards_.empty()) {
        return;
    }
    // Waiting on the sockets here rather than in enet_host_service, which walks every peer slot
    // each time it wakes; the pass that follows serves all the traffic that came meanwhile.
    const bool backlog = std::any_of(shards_.begin(), shards_.end(),
                                     [](const Shard& shard) { return shard.backlog; });
    if (WaitForTraffic(backlog ? 0 : std::max(waitMs, 0)) && serviceInterval_.count() > 0) {
        const auto next = lastService_ + serviceInterval_;
        if (Clock::now() < next) {
            std::this_thread::sleep_until(next);
            (void)WaitForTraffic(0);  // what else arrived meanwhile
        }
    }
    Service(handler);
}

bool EnetServerHost::Send(NetPeerId id, std::span<const std::uint8_t> message) {
    auto it = peers_.find(id);
    if (it == peers_.end() || !it->second.accepted) {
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
    MarkUnflushed(it->second.shard);
    return true;
}

void EnetServerHost::Disconnect(NetPeerId id, DisconnectReason reason) {
    auto it = peers_.find(id);
    if (it == peers_.end()) {
        return;
    }
    ENetPeer* peer = it->second.peer;
    const std::size_t shard = it->second.shard;
    Forget(id);
    enet_peer_disconnect_later(peer, static_cast<enet_uint32>(reason));
    MarkUnflushed(shard);
}

void EnetServerHost::Stop() {
    for (auto& [id, record] : peers_) {
        SetId(record.peer, 0);
        enet_peer_disconnect_now(record.peer,
                                 static_cast<enet_uint32>(DisconnectReason::ServerShutdown));
    }
    peers_.clear();
    oversized_.clear();
    pending_.clear();
    pendingCount_ = 0;
    pendingLegacy_ = 0;
    for (Shard& shard : shards_) {
        enet_host_flush(shard.host);
        enet_host_destroy(shard.host);
    }
    shards_.clear();
    if (epoll_ >= 0) {
        ::close(epoll_);
        epoll_ = -1;
    }
    book_.reset();
    cookies_.reset();
    if (libraryHeld_) {
        EnetLibrary::Release();
        libraryHeld_ = false;
    }
}
