/*
 * Connects hosts and clients of one process through a shared hub that holds a record with an event
 * queue for each started endpoint. Connecting, sending and closing write straight into the other
 * side's queue, and nothing reaches a handler until that side polls. Endpoints keep only their id
 * and look their record up again on each call, so a stopped endpoint simply finds nothing. The hub
 * has no lock, so all endpoints of one network must be used from one thread at a time.
 */
#include "platform/LoopbackNetwork.h"

#include <deque>
#include <map>
#include <vector>

#include "platform/ConnectionKey.h"

namespace {

struct Event {
    enum class Type { Connected, Disconnected, Received } type;
    // The id as the receiver knows it: the host sees the client's peer id, a client sees
    // ServerPeer.
    NetPeerId peer = 0;
    DisconnectReason reason = DisconnectReason::Closed;
    std::vector<std::uint8_t> bytes;
};

struct HostRecord {
    HostSettings settings;
    std::deque<Event> events;
    std::map<NetPeerId, int> peers;  // peer id -> client id
};

struct ClientRecord {
    std::deque<Event> events;
    // -1 while the client is linked to no host; otherwise peerOnHost is its key in that host's
    // peers map.
    int hostId = -1;
    NetPeerId peerOnHost = 0;
    bool connected = false;
};

void Deliver(NetworkEventHandler& handler, const Event& event) {
    switch (event.type) {
        case Event::Type::Connected:
            handler.OnPeerConnected(event.peer);
            break;
        case Event::Type::Disconnected:
            handler.OnPeerDisconnected(event.peer, event.reason);
            break;
        case Event::Type::Received:
            handler.OnNetworkReceive(event.peer, event.bytes);
            break;
    }
}

// Pops and delivers until the queue is empty. The queue is looked up again before every event:
// a handler may add events, or stop its endpoint (which removes the queue).
template <typename FindQueue>
void Drain(FindQueue findQueue, NetworkEventHandler& handler) {
    for (std::deque<Event>* queue = findQueue(); queue != nullptr && !queue->empty();
         queue = findQueue()) {
        // The event is moved out and popped before delivery because the handler may grow the queue
        // or destroy it. The local copy keeps the message bytes alive for the call.
        Event event = std::move(queue->front());
        queue->pop_front();
        Deliver(handler, event);
    }
}

}  // namespace

struct LoopbackNetwork::Hub {
    std::map<int, HostRecord> hosts;  // by host id
    std::map<int, ClientRecord> clients;
    // Hosts and clients draw from one counter. It starts at 1 because id 0 means an endpoint that
    // is not started.
    int nextId = 1;
    // Starts at 1 so that no client gets the id of ServerPeer, which is 0. Ids are not reused
    // after a disconnect.
    NetPeerId nextPeer = 1;

    HostRecord* HostOnPort(int port, int& id) {
        for (auto& [hostId, host] : hosts) {
            if (host.settings.port == port) {
                id = hostId;
                return &host;
            }
        }
        return nullptr;
    }

    // Removes a link from both records and queues the resulting events. Callers that close from
    // the host side pass tellHost as false, since a host gets no event for a peer it dropped
    // itself. Does nothing for a client without a link, so repeated calls are harmless.
    void Unlink(int clientId, DisconnectReason reasonForClient, bool tellHost,
                DisconnectReason reasonForHost) {
        auto c = clients.find(clientId);
        if (c == clients.end() || c->second.hostId < 0) {
            return;
        }
        ClientRecord& client = c->second;
        auto h = hosts.find(client.hostId);
        if (h != hosts.end()) {
            h->second.peers.erase(client.peerOnHost);
            if (tellHost) {
                h->second.events.push_back(
                    {Event::Type::Disconnected, client.peerOnHost, reasonForHost, {}});
            }
        }
        if (client.connected || reasonForClient != DisconnectReason::Closed) {
            // This is queued even when the client closes the link itself; Connect then clears the
            // queue and Stop erases the record, so that client never sees it.
            client.events.push_back(
                {Event::Type::Disconnected, NetworkEndpoint::ServerPeer, reasonForClient, {}});
        }
        client.hostId = -1;
        client.connected = false;
    }
};

namespace {

class LoopbackHost final : public NetworkHost {
  public:
    explicit LoopbackHost(std::shared_ptr<LoopbackNetwork::Hub> hub) : hub_(std::move(hub)) {}
    ~LoopbackHost() override { Stop(); }

    bool Start(const HostSettings& settings) override {
        int existing = 0;
        // A host that is already running is refused, and so is a port held by another host of this
        // network.
        if (id_ != 0 || hub_->HostOnPort(settings.port, existing) != nullptr) {
            return false;
        }
        id_ = hub_->nextId++;
        hub_->hosts[id_].settings = settings;
        return true;
    }

    // Returns at once when the queue is empty; the wait time is not used. If the handler stops
    // this host, id_ becomes 0, the next lookup gives nullptr and draining ends.
    void Poll(NetworkEventHandler& handler, int /*waitMs*/) override {
        Drain(
            [this]() -> std::deque<Event>* {
                auto h = hub_->hosts.find(id_);
                return h == hub_->hosts.end() ? nullptr : &h->second.events;
            },
            handler);
    }

    bool Send(NetPeerId peer, std::span<const std::uint8_t> message) override {
        auto h = hub_->hosts.find(id_);
        if (h == hub_->hosts.end()) {
            return false;
        }
        auto p = h->second.peers.find(peer);
        if (p == h->second.peers.end()) {
            return false;
        }
        // The index finds an existing record: a client unlinks itself from the host's peers before
        // its own record is erased.
        hub_->clients[p->second].events.push_back(
            {Event::Type::Received, NetworkEndpoint::ServerPeer, DisconnectReason::Closed,
             std::vector<std::uint8_t>(message.begin(), message.end())});
        return true;
    }

    void Disconnect(NetPeerId peer, DisconnectReason reason) override {
        auto h = hub_->hosts.find(id_);
        if (h == hub_->hosts.end()) {
            return;
        }
        auto p = h->second.peers.find(peer);
        if (p != h->second.peers.end()) {
            // The event goes behind the messages already queued for the client, so it still reads
            // those first.
            hub_->Unlink(p->second, reason, false, reason);
        }
    }

    void Stop() override {
        auto h = hub_->hosts.find(id_);
        if (h == hub_->hosts.end()) {
            return;
        }
        // Iterates over a copy, because Unlink erases from the host's own map during the loop.
        const auto peers = h->second.peers;
        for (const auto& [peer, client] : peers) {
            hub_->Unlink(client, DisconnectReason::ServerShutdown, false,
                         DisconnectReason::ServerShutdown);
        }
        // Erased only after the unlinking, which still looks the host up. Its unread events go
        // with it.
        hub_->hosts.erase(h);
        id_ = 0;
    }

  private:
    std::shared_ptr<LoopbackNetwork::Hub> hub_;
    int id_ = 0;
};

class LoopbackClient final : public NetworkEndpoint {
  public:
    explicit LoopbackClient(std::shared_ptr<LoopbackNetwork::Hub> hub) : hub_(std::move(hub)) {}
    ~LoopbackClient() override { Stop(); }

    bool Start() override {
        if (id_ == 0) {
            id_ = hub_->nextId++;
            hub_->clients[id_];
        }
        return true;
    }
    bool IsRunning() const override { return id_ != 0; }
    void SetUpdateInterval(int) override {}
    void SetDisconnectTimeout(int) override {}

    bool Connect(const std::string& /*address*/, int port, const std::string& key) override {
        if (id_ == 0) {
            return false;
        }
        // The old link goes first, which also frees its slot: a client can reconnect to a full
        // host that it was itself part of.
        hub_->Unlink(id_, DisconnectReason::Closed, true, DisconnectReason::Closed);
        ClientRecord& self = hub_->clients[id_];
        // Drops the event of the close just made and anything unread from the old connection, so
        // the next Poll starts with the new outcome.
        self.events.clear();
        int hostId = 0;
        HostRecord* host = hub_->HostOnPort(port, hostId);
        auto refuse = [&self](DisconnectReason reason) {
            self.events.push_back({Event::Type::Disconnected, ServerPeer, reason, {}});
        };
        if (host == nullptr) {
            refuse(DisconnectReason::ConnectFailed);
        } else if (!ConnectionKey::Matches(key, host->settings.key)) {
            refuse(DisconnectReason::WrongKey);
        } else if (static_cast<int>(host->peers.size()) >= host->settings.maxPeers) {
            refuse(DisconnectReason::ServerFull);
        } else {
            // Both records must name the same peer id, since Unlink and Send go from the client's
            // copy to the host's entry. Each side gets its own Connected event.
            const NetPeerId peer = hub_->nextPeer++;
            host->peers[peer] = id_;
            host->events.push_back({Event::Type::Connected, peer, DisconnectReason::Closed, {}});
            self.hostId = hostId;
            self.peerOnHost = peer;
            self.connected = true;
            self.events.push_back(
                {Event::Type::Connected, ServerPeer, DisconnectReason::Closed, {}});
        }
        // True even after a refusal, which arrives as a Disconnected event in the next Poll. The
        // client then has no link, and Send returns false.
        return true;
    }

    void Poll(NetworkEventHandler& handler) override {
        Drain(
            [this]() -> std::deque<Event>* {
                auto c = hub_->clients.find(id_);
                return c == hub_->clients.end() ? nullptr : &c->second.events;
            },
            handler);
    }

    bool Send(std::span<const std::uint8_t> message) override {
        if (id_ == 0) {
            return false;
        }
        ClientRecord& self = hub_->clients[id_];
        auto h = hub_->hosts.find(self.hostId);
        if (!self.connected || h == hub_->hosts.end()) {
            return false;
        }
        // A message of exactly the limit passes: at 4096, a 4096-byte message goes out and a
        // 4097-byte one returns false. The link stays open.
        if (message.size() > h->second.settings.maxPacketBytes) {
            return false;  // as the real transport, an oversized packet is not sent
        }
        h->second.events.push_back({Event::Type::Received, self.peerOnHost,
                                    DisconnectReason::Closed,
                                    std::vector<std::uint8_t>(message.begin(), message.end())});
        return true;
    }

    void Stop() override {
        if (id_ == 0) {
            return;
        }
        // Unlinking needs the client's record, so it comes before the erase. The host is told with
        // reason Closed.
        hub_->Unlink(id_, DisconnectReason::Closed, true, DisconnectReason::Closed);
        hub_->clients.erase(id_);
        id_ = 0;
    }

  private:
    std::shared_ptr<LoopbackNetwork::Hub> hub_;
    int id_ = 0;
};

}  // namespace

// Each endpoint shares ownership of the hub, so endpoints stay usable after the network object is
// gone.
LoopbackNetwork::LoopbackNetwork() : hub_(std::make_shared<Hub>()) {}
LoopbackNetwork::~LoopbackNetwork() = default;

std::unique_ptr<NetworkHost> LoopbackNetwork::CreateHost() {
    return std::make_unique<LoopbackHost>(hub_);
}

std::unique_ptr<NetworkEndpoint> LoopbackNetwork::CreateClient() {
    return std::make_unique<LoopbackClient>(hub_);
}
