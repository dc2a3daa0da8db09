// Fuzzes the game server's message handling. Four clients connect to a server on the
// in-process loopback network: clients 0 and 1 are paired in a protocol-1 match, clients 2 and 3
// (who sent Hello) in a protocol-2 match. The input is a sequence of chunks
// [client byte][length byte][message bytes...], each delivered as one packet from that client
// (client = low two bits), with a clock step after each. The server's decks are in build order
// (scripted source), so clients 0 and 2 hold 1O-7O and the stocks start with 4C. After every chunk the
// tables must still hold every card exactly once.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>

#include "server/ServerHarness.h"

namespace {

void CheckTable(const MatchTable& table) {
    std::multiset<std::string> cards;
    for (int seat = 0; seat < 2; ++seat) {
        for (const auto& id : table.HandIds(seat)) {
            cards.insert(id);
        }
    }
    for (const auto& id : table.StockIds()) {
        cards.insert(id);
    }
    for (const auto& id : table.PileIds()) {
        cards.insert(id);
    }
    const auto& deck = DeckShuffler::OnlineDeckIds();
    if (cards != std::multiset<std::string>(deck.begin(), deck.end())) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GameServerSettings settings = ServerHarness::Protocol1();
    settings.turnSeconds = 10;
    ServerHarness harness(settings);
    TestClient* clients[4];
    for (TestClient*& client : clients) {
        client = &harness.Connect();
    }
    clients[0]->Send(Msg(NetworkTags::Player_Ready).Text("Ana"));
    clients[1]->Send(Msg(NetworkTags::Player_Ready).Text("Luis"));
    harness.Pump();
    for (TestClient* client : {clients[2], clients[3]}) {
        client->Send(Msg(NetworkTags::Hello).Int(1).Int(2).Text("fuzz"));
        client->Send(Msg(NetworkTags::Player_Ready).Text("Eva"));
        harness.Pump();
    }

    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::uint8_t head = data[at];
        const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
        clients[head % 4]->SendRaw(
            std::vector<std::uint8_t>(data + at + 2, data + at + 2 + length));
        at += 2 + length;
        // The high bits step the clock (up to 6.3 s), so time limits fire too.
        harness.Advance(std::chrono::milliseconds((head >> 2) * 100));
        for (NetPeerId peer = 1; peer <= 4; ++peer) {
            if (const MatchTable* table =
                    harness.Server().FindTable(harness.Server().GameOf(peer))) {
                CheckTable(*table);
            }
        }
    }
    return 0;
}
