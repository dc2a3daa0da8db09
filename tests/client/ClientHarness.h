/*
 * Runs the online client scene headless against a scripted server in the same process, so a test
 * can play the server and the user by hand. The ClientHarness constructor fills the settings,
 * starts the host and loads the scene. A test then queues server messages with the Send methods,
 * taps or clicks through the driver, and advances with Step. Results are read from the client, the
 * driver's view of the screen and the list of messages FakeServer has received. Messages in both
 * directions begin with a 32-bit tag, and the harness moves game time on only when a test steps or
 * taps.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backends/headless/HeadlessDriver.h"
#include "backends/store/MemoryPreferenceStore.h"
#include "cards/Card.h"
#include "cards/Deck.h"
#include "cards/DeckCatalog.h"
#include "frontend/SettingsKeys.h"
#include "online/GameClient.h"
#include "online/MultiplayerScene.h"
#include "platform/DeploymentConfig.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/LoopbackNetwork.h"
#include "platform/RandomSource.h"
#include "platform/Scene.h"
#include "protocol/NetDataReader.h"
#include "protocol/NetDataWriter.h"
#include "protocol/NetworkTags.h"

// A scripted server on the in-process network: it records what the client sends and sends
// whatever a test tells it to.
class FakeServer final : public NetworkEventHandler {
  public:
    // Peers stay in order of connection, so back() is the newest, which is the one
    // ClientHarness::Send writes to.
    void OnPeerConnected(NetPeerId peer) override { peers.push_back(peer); }
    void OnPeerDisconnected(NetPeerId peer, DisconnectReason) override { std::erase(peers, peer); }
    void OnNetworkReceive(NetPeerId, std::span<const std::uint8_t> message) override {
        // The span is only a view, so the bytes are copied to let a test read them long after this
        // call.
        received.emplace_back(message.begin(), message.end());
    }

    // Reads the first four bytes as the tag, so the message must hold at least that many. WithTag
    // checks the size before it calls this.
    static NetworkTags TagOf(const std::vector<std::uint8_t>& message) {
        NetDataReader reader(message);
        return static_cast<NetworkTags>(reader.GetInt());
    }
    // Every message received with this tag, in order.
    std::vector<std::vector<std::uint8_t>> WithTag(NetworkTags tag) const {
        std::vector<std::vector<std::uint8_t>> out;
        for (const auto& m : received) {
            if (m.size() >= 4 && TagOf(m) == tag) {
                out.push_back(m);
            }
        }
        return out;
    }
    int Count(NetworkTags tag) const { return static_cast<int>(WithTag(tag).size()); }
    // The text field of the last message with the tag.
    std::string LastText(NetworkTags tag) const {
        auto all = WithTag(tag);
        if (all.empty()) {
            // A marker instead of an empty string, so that a test can tell no message from a
            // message with empty text.
            return "<none>";
        }
        NetDataReader reader(all.back());
        // The tag has to be read past first, since the text starts after it.
        reader.GetInt();
        return reader.GetString();
    }

    std::vector<NetPeerId> peers;
    std::vector<std::vector<std::uint8_t>> received;
};

// Captures the log's lines for the life of the object.
class LogCapture {
  public:
    LogCapture() {
        // The level is saved before it is changed, so the destructor can put it back.
        previous_ = Log::Level();
        Log::SetLevel(LogLevel::Debug);
        // The sink keeps this object's address, so it must be removed before the object dies; the
        // destructor does that first.
        Log::SetSink([this](LogLevel, std::string_view line) { lines.emplace_back(line); });
    }
    ~LogCapture() {
        Log::SetSink({});
        Log::SetLevel(previous_);
    }
    bool Has(std::string_view text) const {
        return std::any_of(lines.begin(), lines.end(), [text](const std::string& l) {
            return l.find(text) != std::string::npos;
        });
    }
    std::vector<std::string> lines;

  private:
    LogLevel previous_;
};

// One online client scene, headless, connected to a FakeServer over the loopback network.
class ClientHarness {
  public:
    static constexpr float kDt = 1.0f / 60.0f;
    static constexpr const char* kKey = "clavesecretá";

    // `protocol` 1 is the first servers' protocol (no Hello); 2 announces itself with Hello.
    // `dataFolder` keeps the resume token and `identityFolder` the lasting identity (none: in
    // memory only). The `switchedOn` settings are stored as 1 before the scene opens.
    explicit ClientHarness(const std::string& lang = "en", bool startServer = true,
                           int protocol = 1, std::filesystem::path dataFolder = {},
                           std::filesystem::path identityFolder = {},
                           const std::vector<std::string_view>& switchedOn = {}) {
        // Settings are written before the scene is loaded, so the client finds them from its first
        // frame.
        store.SetString(SettingsKeys::Lang, lang);
        for (std::string_view key : switchedOn) {
            store.SetInt(key, 1);
        }
        deployment.connectionKey = kKey;
        // Without a server host stays null, and Step and TapCard then skip polling. A test can
        // call StartServer later to let one appear.
        if (startServer) {
            StartServer();
        }
        GameClient::Services services;
        // Store, deployment and random are handed over as pointers to members of this harness, so
        // they have to outlive the scene.
        services.store = &store;
        services.deployment = &deployment;
        services.random = &random;
        services.makeEndpoint = [this] { return net.CreateClient(); };
        services.protocol = protocol;
        services.dataFolder = std::move(dataFolder);
        services.identityFolder = std::move(identityFolder);
        RegisterMultiplayerScene(driver.Registry(), services);
        driver.LoadScene("MultiplayerScene");
        Step();
        // A plain pointer to a behaviour the scene owns; the harness does not delete it.
        client = driver.Find("GameClient")->GetBehaviour<GameClient>();
        Step(kDt, 2);
    }

    // The scripted server's host, with the client's key unless the settings say otherwise.
    bool StartServer(HostSettings settings = ServerSettings()) {
        // A second call replaces the earlier host. FakeServer is a separate member, so its
        // received messages are kept.
        host = net.CreateHost();
        return host->Start(settings);
    }
    static HostSettings ServerSettings() {
        HostSettings settings;
        settings.key = kKey;
        return settings;
    }

    void Step(float dt = kDt, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            if (host) {
                // The host is polled on both sides of the client's frame. The first poll delivers
                // what was sent since the last step, the second what the client sent during this
                // frame, so a test can check server.Count straight after Step.
                host->Poll(server, 0);
            }
            driver.Step(dt);
            if (host) {
                host->Poll(server, 0);
            }
        }
    }
    template <class Pred>
    bool StepUntil(Pred pred, int maxFrames = 3000) {
        // The condition is tested before each frame, so one that already holds costs no time. The
        // default of 3000 frames at 1/60 s is 50 s of game time, after which it is tested a last
        // time.
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) {
                return true;
            }
            Step();
        }
        return pred();
    }
    bool WaitIdle() {
        // Returns at once if nothing is moving, and false if cards still move when the frames run
        // out.
        return StepUntil([this] { return !client->CheckAnimations(); });
    }

    void Send(const NetDataWriter& writer) {
        // A failed ASSERT leaves only this function; the calling test goes on with a recorded
        // failure.
        ASSERT_FALSE(server.peers.empty());
        host->Send(server.peers.back(), writer.Data());
    }
    void SendTag(NetworkTags tag) {
        NetDataWriter w;
        w.PutInt(static_cast<std::int32_t>(tag));
        Send(w);
    }
    void SendInt(NetworkTags tag, std::int32_t value) {
        NetDataWriter w;
        w.PutInt(static_cast<std::int32_t>(tag));
        w.PutInt(value);
        Send(w);
    }
    void SendText(NetworkTags tag, const std::string& text) {
        // The tag goes first, then the text. For "3B" the bytes after the tag are 03 00 33 42: a
        // two-byte field holding the length plus one, then the characters.
        NetDataWriter w;
        w.PutInt(static_cast<std::int32_t>(tag));
        (void)w.PutString(text);
        Send(w);
    }
    void SendTexts(NetworkTags tag, const std::vector<std::string>& texts) {
        NetDataWriter w;
        w.PutInt(static_cast<std::int32_t>(tag));
        (void)w.PutStringArray(texts);
        Send(w);
    }
    void SendGameSetup(bool dealer, const std::vector<std::string>& order, std::int32_t id = 258,
                       const std::string& rival = "Rival", int round = 1, int own = 0,
                       int other = 0) {
        // The fields carry no names or types on the wire, so the order of these calls is the
        // format and must match what the client reads.
        NetDataWriter w;
        w.PutInt(static_cast<std::int32_t>(NetworkTags::GameSetup));
        w.PutBool(dealer);
        (void)w.PutStringArray(order);
        w.PutInt(id);
        (void)w.PutString(rival);
        w.PutInt(round);
        w.PutInt(own);
        w.PutInt(other);
        Send(w);
    }

    // The server's messages about a close and the end of a round or match (docs/protocol.md).
    void SendClose(int type, bool mine, const std::string& card,
                   const std::vector<std::string>& hand) {
        NetDataWriter w;
        w.PutInt(static_cast<std::int32_t>(NetworkTags::Close));
        // The tests use type 0 for a knock, 1 for menos diez and 2 for tolvena. The flag mine is
        // seen from the receiving client, and card is empty when the close throws no card.
        w.PutInt(type);
        w.PutBool(mine);
        (void)w.PutString(card);
        (void)w.PutStringArray(hand);
        Send(w);
    }
    void SendRoundEnd(int type, bool mine, int own, int other, int ownTotal, int otherTotal,
                      const std::vector<std::string>& rivalHand) {
        NetDataWriter w;
        w.PutInt(static_cast<std::int32_t>(NetworkTags::RoundEnd));
        w.PutInt(type);
        w.PutBool(mine);
        w.PutInt(own);
        w.PutInt(other);
        w.PutInt(ownTotal);
        w.PutInt(otherTotal);
        (void)w.PutStringArray(rivalHand);
        Send(w);
    }
    void SendEndMatch(bool won, int reason, int own, int other) {
        NetDataWriter w;
        w.PutInt(static_cast<std::int32_t>(NetworkTags::EndMatch));
        w.PutBool(won);
        // With reason 1 the client shows that time expired; with 0 the match was decided on
        // points.
        w.PutInt(reason);
        w.PutInt(own);
        w.PutInt(other);
        Send(w);
    }

    // A deck order with the given cards first and the rest in build order.
    static std::vector<std::string> Order(const std::vector<std::string>& front = {}) {
        // Equal ids are neighbours only once sorted, so the check runs on a copy and front keeps
        // the order the test gave.
        std::vector<std::string> sorted = front;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
            << "a card named twice in a test's deck order";
        std::vector<std::string> order = front;
        for (const CardIdentity& id : DeckCatalog::Build(48, 2)) {
            // Cards already placed in front are left out here, so that each card is in the order
            // once.
            if (std::find(front.begin(), front.end(), id.cardID) == front.end()) {
                order.push_back(id.cardID);
            }
        }
        return order;
    }

    // Starts a match from the order and plays it up to the first turn with nothing moving.
    void StartMatch(bool dealer, const std::vector<std::string>& order) {
        // In the order, cards 0-6 go to the player who does not deal and 7-13 to the dealer. Card
        // 14 leaves the stock before the first turn, so the first draw is card 15.
        SendGameSetup(dealer, order);
        ASSERT_TRUE(StepUntil([this] {
            return client->State() == GameClient::GameState::Playing && !client->CheckAnimations();
        }));
    }

    static std::vector<std::string> Ids(const CardList& cards) {
        return GameClient::GetArrayCardIds(cards);
    }
    Card* InHand(const std::string& id) {
        // Gives nullptr when the card is not in the hand. TapCard dereferences its argument, so
        // tap only a card known to be held.
        return GameClient::GetCardObjectInList(id, client->PlayerHand().handPlayer);
    }
    void TapCard(const Card* card) {
        driver.Tap(card->Object()->position.xy(), kDt);
        // This poll lets a test check what the tap sent without another Step.
        if (host) {
            host->Poll(server, 0);
        }
    }
    void TapStock() { TapCard(client->Stock().front()); }
    // The player draws from the stock and throws `discard`.
    void PlayerTurn(const std::string& discard) {
        // The drawn card must come to rest before the throw, and InHand is looked up after the
        // draw, so discard may be the very card just drawn.
        TapStock();
        WaitIdle();
        TapCard(InHand(discard));
        WaitIdle();
    }
    // The opponent draws the top of the stock and throws it.
    void OpponentTurn() {
        // The id is read before the messages go out, because handling them takes this card off the
        // stock. Both messages are then queued for the same frame.
        const std::string card = client->Stock().front()->CardID;
        SendText(NetworkTags::PickDeckCard, card);
        SendText(NetworkTags::PlayCard, card);
        Step();
        WaitIdle();
    }
    void TapPile() { TapCard(client->Pile().back()); }

    MemoryPreferenceStore store;
    SeededRandom random{7};
    DeploymentConfig deployment;
    LoopbackNetwork net;
    std::unique_ptr<NetworkHost> host;
    FakeServer server;
    // Members are destroyed in reverse order, so the driver and its scene go before the server,
    // network, settings and store they use.
    HeadlessDriver driver;
    GameClient* client = nullptr;
};
