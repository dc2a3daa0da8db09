// Fuzzes the online client's handling of protocol-2 messages. A client scene (headless) speaks
// protocol 2 with a scripted server on the in-process loopback network: the server agrees on
// version 2 and deals a round from a fixed seed, then the input is a sequence of chunks
// [frames byte][length byte][message bytes...], each sent to the client as one packet and
// followed by that many frames (0-255). After every chunk the table must hold each card at most
// once, and no stand-in may be in the player's hand or show its face at rest.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>
#include <vector>

#include "backends/headless/HeadlessDriver.h"
#include "backends/store/MemoryPreferenceStore.h"
#include "cards/Card.h"
#include "frontend/SettingsKeys.h"
#include "online/GameClient.h"
#include "online/MultiplayerScene.h"
#include "platform/DeploymentConfig.h"
#include "platform/Log.h"
#include "platform/LoopbackNetwork.h"
#include "platform/RandomSource.h"
#include "protocol/NetDataWriter.h"
#include "shuffle/DeckSeed.h"

namespace {

constexpr const char* kKey = "fuzz";

struct Peer final : NetworkEventHandler {
    void OnPeerConnected(NetPeerId id) override { peer = id; }
    void OnPeerDisconnected(NetPeerId, DisconnectReason) override {}
    void OnNetworkReceive(NetPeerId, std::span<const std::uint8_t>) override {}
    NetPeerId peer = 0;
};

void Check(const GameClient& client) {
    std::set<const Card*> seen;
    for (const CardList* list : {&client.PlayerHand().handPlayer, &client.RivalHand().handPlayer,
                                 &client.Stock(), &client.Pile()}) {
        for (const Card* card : *list) {
            if (!seen.insert(card).second) {
                std::abort();
            }
        }
    }
    for (const Card* card : client.PlayerHand().handPlayer) {
        if (client.IsStandIn(card)) {
            std::abort();
        }
    }
    for (const CardList* list : {&client.RivalHand().handPlayer, &client.Stock()}) {
        for (const Card* card : *list) {
            const bool atRest = !card->isStartedFlip && !card->isFlipUpToDown;
            if (client.IsStandIn(card) && atRest && card->Object()->sprite != card->backCard) {
                std::abort();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Log::SetLevel(LogLevel::Error);
    MemoryPreferenceStore store;
    store.SetInt(SettingsKeys::Sound, 0);
    SeededRandom random(3);
    DeploymentConfig deployment;
    deployment.connectionKey = kKey;
    LoopbackNetwork net;
    std::unique_ptr<NetworkHost> host = net.CreateHost();
    HostSettings settings;
    settings.key = kKey;
    host->Start(settings);
    Peer server;
    HeadlessDriver driver;
    GameClient::Services services;
    services.store = &store;
    services.deployment = &deployment;
    services.random = &random;
    services.makeEndpoint = [&net] { return net.CreateClient(); };
    RegisterMultiplayerScene(driver.Registry(), services);
    driver.LoadScene("MultiplayerScene");
    auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            host->Poll(server, 0);
            driver.Step(1.0f / 60.0f);
            host->Poll(server, 0);
        }
    };
    step(3);
    GameClient* client = driver.Find("GameClient")->GetBehaviour<GameClient>();
    if (server.peer == 0) {
        return 0;
    }
    NetDataWriter w;
    w.PutInt(static_cast<std::int32_t>(NetworkTags::Hello));
    w.PutInt(2);
    (void)w.PutString("fuzz");
    host->Send(server.peer, w.Data());
    // A round from a fixed seed, this seat not dealing: it holds positions 0-6.
    SeededRandom seedSource(11);
    const std::vector<std::string> order = DeckSeed::DealOrder(DeckSeed::Draw(seedSource));
    w.Reset();
    w.PutInt(static_cast<std::int32_t>(NetworkTags::GameSetup));
    w.PutBool(false);
    (void)w.PutStringArray(std::vector<std::string>(order.begin(), order.begin() + 7));
    (void)w.PutString(order[14]);
    w.PutInt(35);
    w.PutInt(1);
    (void)w.PutString("Rival");
    w.PutInt(1);
    w.PutInt(0);
    w.PutInt(0);
    (void)w.PutString(std::string(64, '0'));
    w.PutInt(60);
    host->Send(server.peer, w.Data());
    for (int i = 0; i < 2000 && client->State() != GameClient::GameState::Playing; ++i) {
        step(1);
    }

    std::size_t at = 0;
    while (at + 2 <= size) {
        const int frames = data[at];
        const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
        host->Send(server.peer, std::span<const std::uint8_t>(data + at + 2, length));
        at += 2 + length;
        step(1 + frames);
        Check(*client);
    }
    return 0;
}
