#pragma once

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/LoopbackNetwork.h"
#include "protocol/NetDataReader.h"
#include "protocol/NetDataWriter.h"
#include "protocol/NetworkTags.h"
#include "server/GameServer.h"
#include "server/RandomDecks.h"
#include "shuffle/DeckShuffler.h"

// A random source that answers from a script, then with the top of each range. With an empty
// script Fisher-Yates leaves the deck in build order.
class ScriptedRandom final : public RandomSource {
  public:
    int Range(int minInclusive, int maxExclusive) override {
        if (maxExclusive <= minInclusive) {
            return minInclusive;
        }
        if (!script.empty()) {
            const int value = script.front();
            script.pop_front();
            return std::clamp(value, minInclusive, maxExclusive - 1);
        }
        return maxExclusive - 1;
    }

    // Appends the draws that make DeckShuffler produce `order`.
    void ScriptDeck(const std::vector<std::string>& order) {
        std::vector<std::string> items = DeckShuffler::OnlineDeckIds();
        for (int i = static_cast<int>(items.size()) - 1; i > 0; --i) {
            const auto at =
                std::find(items.begin(), items.begin() + i + 1, order[static_cast<std::size_t>(i)]);
            const int j = static_cast<int>(at - items.begin());
            script.push_back(j);
            std::swap(items[static_cast<std::size_t>(i)], items[static_cast<std::size_t>(j)]);
        }
    }

    std::deque<int> script;
};

// A deck order with the given hands, first discard and top of the stock; the other cards follow
// in build order.
inline std::vector<std::string> DeckWith(const std::vector<std::string>& nonDealer,
                                         const std::vector<std::string>& dealer,
                                         const std::string& discard,
                                         const std::vector<std::string>& stockTop) {
    std::vector<std::string> order = nonDealer;
    order.insert(order.end(), dealer.begin(), dealer.end());
    order.push_back(discard);
    order.insert(order.end(), stockTop.begin(), stockTop.end());
    for (const std::string& id : DeckShuffler::OnlineDeckIds()) {
        if (std::find(order.begin(), order.end(), id) == order.end()) {
            order.push_back(id);
        }
    }
    return order;
}

// Message builder: Msg(NetworkTags::PlayCard).Text("12B").
struct Msg {
    explicit Msg(NetworkTags tag) { writer.PutInt(static_cast<std::int32_t>(tag)); }
    explicit Msg(std::int32_t tag) { writer.PutInt(tag); }
    Msg& Int(std::int32_t v) {
        writer.PutInt(v);
        return *this;
    }
    Msg& Bool(bool v) {
        writer.PutBool(v);
        return *this;
    }
    Msg& Text(const std::string& text) {
        (void)writer.PutString(text);
        return *this;
    }
    Msg& Texts(const std::vector<std::string>& texts) {
        (void)writer.PutStringArray(texts);
        return *this;
    }
    std::vector<std::uint8_t> Bytes() const {
        return std::vector<std::uint8_t>(writer.Data().begin(), writer.Data().end());
    }
    NetDataWriter writer;
};

// One message as a client received it.
struct Received {
    NetworkTags tag;
    std::vector<std::uint8_t> bytes;
    // A reader positioned after the tag.
    NetDataReader Fields() const {
        NetDataReader reader(bytes);
        reader.GetInt();
        return reader;
    }
};

struct TestClient : NetworkEventHandler {
    std::unique_ptr<NetworkEndpoint> endpoint;
    bool connected = false;
    std::vector<DisconnectReason> disconnects;
    std::vector<Received> inbox;

    void OnPeerConnected(NetPeerId) override { connected = true; }
    void OnPeerDisconnected(NetPeerId, DisconnectReason reason) override {
        connected = false;
        disconnects.push_back(reason);
    }
    void OnNetworkReceive(NetPeerId, std::span<const std::uint8_t> message) override {
        NetDataReader reader(message);
        const auto tag = static_cast<NetworkTags>(reader.GetInt());
        inbox.push_back({tag, std::vector<std::uint8_t>(message.begin(), message.end())});
    }

    void Send(const Msg& msg) { endpoint->Send(msg.writer.Data()); }
    void SendRaw(const std::vector<std::uint8_t>& bytes) { endpoint->Send(bytes); }

    std::vector<NetworkTags> Tags() const {
        std::vector<NetworkTags> tags;
        for (const Received& r : inbox) {
            tags.push_back(r.tag);
        }
        return tags;
    }
    const Received* Last(NetworkTags tag) const {
        for (auto it = inbox.rbegin(); it != inbox.rend(); ++it) {
            if (it->tag == tag) {
                return &*it;
            }
        }
        return nullptr;
    }
};

// A game server on a loopback network with a hand-driven clock. Unless the settings name
// their decks, they come from `random` (RandomDecks), so a test can script the deal.
class ServerHarness {
  public:
    static constexpr const char* Key = "clavedeprueba";

    // Settings that also serve clients without a Hello (protocol 1).
    static GameServerSettings Protocol1() {
        GameServerSettings settings;
        settings.offerProtocol1 = true;
        return settings;
    }

    explicit ServerHarness(GameServerSettings settings = Protocol1()) {
        if (!settings.decks) {
            settings.decks = std::make_shared<RandomDecks>(random);
        }
        host_ = net_.CreateHost();
        HostSettings hostSettings;
        hostSettings.key = Key;
        hostSettings.maxPeers = 64;
        host_->Start(hostSettings);
        server_ = std::make_unique<GameServer>(*host_, settings, random, [this] { return now; });
    }

    TestClient& Connect() {
        clients_.push_back(std::make_unique<TestClient>());
        TestClient& client = *clients_.back();
        client.endpoint = net_.CreateClient();
        client.endpoint->Start();
        client.endpoint->Connect("127.0.0.1", 15500, Key);
        Pump();
        return client;
    }

    // A client that has agreed protocol 2 (its inbox starts with Welcome and Hello).
    TestClient& ConnectVersion2() {
        TestClient& client = Connect();
        client.Send(Msg(NetworkTags::Hello).Int(1).Int(2).Text("tolvena test"));
        Pump();
        return client;
    }

    // Delivers everything queued on both sides until nothing moves.
    void Pump() {
        for (int round = 0; round < 8; ++round) {
            host_->Poll(*server_, 0);
            server_->Tick();
            for (auto& client : clients_) {
                client->endpoint->Poll(*client);
            }
        }
    }

    void Advance(std::chrono::milliseconds by) {
        now += by;
        Pump();
    }

    GameServer& Server() { return *server_; }
    // A client endpoint on the same network, for clients that drive themselves.
    std::unique_ptr<NetworkEndpoint> NewEndpoint() { return net_.CreateClient(); }
    // Delivers the server's queued events and runs its timers.
    void PumpServer() {
        host_->Poll(*server_, 0);
        server_->Tick();
    }

    ScriptedRandom random;
    GameServer::Clock::time_point now{};

  private:
    LoopbackNetwork net_;
    std::unique_ptr<NetworkHost> host_;
    std::unique_ptr<GameServer> server_;
    std::vector<std::unique_ptr<TestClient>> clients_;
};
