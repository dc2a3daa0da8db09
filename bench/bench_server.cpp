// Costs of the game server's hot paths: decoding the largest message (GameSetup), checking and
// applying one turn on a match table (two moves with a hand evaluation each), and one turn
// through the whole server (decode, check, relay) on the in-process loopback network.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/LoopbackNetwork.h"
#include "protocol/NetDataReader.h"
#include "protocol/NetDataWriter.h"
#include "protocol/NetworkTags.h"
#include "server/GameServer.h"
#include "server/MatchTable.h"
#include "shuffle/ChaCha20Random.h"
#include "shuffle/DeckShuffler.h"

namespace {

// The message is encoded once, before the loop, so only decoding is timed. The reads must follow
// the order of the writes: int, bool, string array, int, string.
void BM_DecodeGameSetup(benchmark::State& state) {
    ChaCha20Random random = ChaCha20Random::FromSeed(1);
    NetDataWriter writer;
    writer.PutInt(static_cast<std::int32_t>(NetworkTags::GameSetup));
    writer.PutBool(true);
    (void)writer.PutStringArray(DeckShuffler::ShuffledOrder(random));
    writer.PutInt(258);
    (void)writer.PutString("Ana María");
    for (auto _ : state) {
        // A new reader starts at the first byte again; the writer keeps owning the encoded
        // message.
        NetDataReader reader(writer.Data());
        reader.GetInt();
        benchmark::DoNotOptimize(reader.GetBool());
        auto order = reader.GetStringArray();
        benchmark::DoNotOptimize(order.data());
        benchmark::DoNotOptimize(reader.GetInt());
        auto name = reader.GetString();
        benchmark::DoNotOptimize(name.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(writer.Length()));
}
BENCHMARK(BM_DecodeGameSetup);

void BM_MatchTableTurn(benchmark::State& state) {
    ChaCha20Random random = ChaCha20Random::FromSeed(2);
    MatchTable table;
    table.StartRound(DeckShuffler::ShuffledOrder(random), 0);
    for (auto _ : state) {
        // Taking the front of an empty stock would be undefined, so a new round is dealt first,
        // with the clock stopped to keep shuffling and dealing out of the figure.
        if (table.StockIds().empty()) {
            state.PauseTiming();
            table.StartRound(DeckShuffler::ShuffledOrder(random), 0);
            state.ResumeTiming();
        }
        const int seat = table.Turn();
        // A copy, because the pick changes the stock and the same id is needed again for the
        // discard.
        const std::string top = table.StockIds().front();
        benchmark::DoNotOptimize(table.PickDeckCard(seat, top));
        benchmark::DoNotOptimize(table.PlayCard(seat, top));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_MatchTableTurn);

// Two loopback clients in one match; every iteration the player to move draws the top of the
// stock and discards it, and the server checks and relays both moves.
struct Relay : NetworkEventHandler {
    std::vector<std::string> order;
    bool deals = false;
    void OnPeerConnected(NetPeerId) override {}
    void OnPeerDisconnected(NetPeerId, DisconnectReason) override {}
    // Reads the leading tag and unpacks only a GameSetup; other messages, such as relayed moves,
    // are received and dropped.
    void OnNetworkReceive(NetPeerId, std::span<const std::uint8_t> message) override {
        NetDataReader reader(message);
        if (reader.GetInt() == static_cast<std::int32_t>(NetworkTags::GameSetup)) {
            deals = reader.GetBool();
            order = reader.GetStringArray();
        }
    }
};

void ServerTurns(benchmark::State& state, int version) {
    LoopbackNetwork net;
    auto host = net.CreateHost();
    HostSettings settings;
    settings.key = "k";
    host->Start(settings);
    ChaCha20Random random = ChaCha20Random::FromSeed(3);
    GameServerSettings serverSettings;
    serverSettings.offerProtocol1 = true;
    // Set far above what the loop can send, so that its back-to-back moves are not held up by the
    // message limits.
    serverSettings.messagesPerSecond = 1e9;
    serverSettings.messageBurst = 1e9;
    GameServer server(*host, serverSettings, random);
    std::unique_ptr<NetworkEndpoint> clients[2] = {net.CreateClient(), net.CreateClient()};
    Relay handlers[2];
    // One call is a full round trip: the server handles what the clients sent, then the clients
    // collect its replies. Polling the clients first would leave those replies waiting until the
    // next call.
    auto pump = [&] {
        host->Poll(server, 0);
        for (int i = 0; i < 2; ++i) {
            clients[i]->Poll(handlers[i]);
        }
    };
    auto send = [&](int i, NetworkTags tag, const std::string& text) {
        NetDataWriter writer;
        writer.PutInt(static_cast<std::int32_t>(tag));
        (void)writer.PutString(text);
        clients[i]->Send(writer.Data());
    };
    for (int i = 0; i < 2; ++i) {
        clients[i]->Start();
        clients[i]->Connect("127.0.0.1", settings.port, "k");
    }
    pump();
    // Version 1 skips the greeting and goes straight to Player_Ready. Later versions have theirs
    // handled by a pump of its own before either player is ready.
    if (version >= 2) {
        NetDataWriter hello;
        hello.PutInt(static_cast<std::int32_t>(NetworkTags::Hello));
        hello.PutInt(1);
        hello.PutInt(version);
        (void)hello.PutString("bench");
        for (auto& client : clients) {
            client->Send(hello.Data());
        }
        pump();
    }
    send(0, NetworkTags::Player_Ready, "Ana");
    send(1, NetworkTags::Player_Ready, "Luis");
    pump();
    // Looked up only after the pump, since the server has not handled the ready messages before
    // it.
    std::int32_t game = server.GameOf(1);
    for (auto _ : state) {
        const MatchTable* table = server.FindTable(game);
        if (table == nullptr || table->StockIds().empty()) {
            // SkipWithError does not leave the loop by itself, so the break must follow it.
            state.SkipWithError("the match ended");
            break;
        }
        // The seat also serves as the index into clients, which relies on client 0 holding seat 0;
        // the ready messages are sent in that order.
        const int seat = table->Turn();
        const std::string top = table->StockIds().front();
        send(seat, NetworkTags::PickDeckCard, top);
        send(seat, NetworkTags::PlayCard, top);
        pump();
        // Restarts one card early: a turn that begins with 2 cards in the stock leaves 1, so the
        // next match is set up before a draw could empty it.
        if (table->StockIds().size() < 2) {
            state.PauseTiming();
            // Start the next match: one player asks again, the other follows.
            send(0, NetworkTags::Player_Ready, "Ana");
            send(1, NetworkTags::Player_Ready, "Luis");
            pump();
            // The next match may have another id, and the lookup at the top of the loop depends on
            // it.
            game = server.GameOf(1);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_ServerTurnThroughLoopback(benchmark::State& state) {
    ServerTurns(state, 1);
}
BENCHMARK(BM_ServerTurnThroughLoopback);

// The same in protocol 2: the server names the drawn card to the drawer only.
void BM_ServerTurnThroughLoopbackProtocol2(benchmark::State& state) {
    // Passing 2 adds the greeting before the match; the timed loop is the same as for version 1,
    // so the two figures can be compared directly.
    ServerTurns(state, 2);
}
BENCHMARK(BM_ServerTurnThroughLoopbackProtocol2);

}  // namespace

BENCHMARK_MAIN();
