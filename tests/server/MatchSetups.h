#pragma once

// What the server tests of both protocols share: reading a GameSetup and starting a match.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "server/ServerHarness.h"

// GameSetup as protocol 1 sends it: the whole deck.
struct Protocol1Setup {
    bool deals = false;
    std::vector<std::string> order;
    std::int32_t gameId = 0;
    std::string opponent;
    std::int32_t round = 0;
};

inline Protocol1Setup ReadProtocol1Setup(const Received& r) {
    NetDataReader reader = r.Fields();
    Protocol1Setup s;
    s.deals = reader.GetBool();
    s.order = reader.GetStringArray();
    s.gameId = reader.GetInt();
    s.opponent = reader.GetString();
    s.round = reader.GetInt();
    EXPECT_FALSE(reader.Failed());
    return s;
}

// GameSetup as protocol 2 sends it: the seat's own view.
struct Protocol2Setup {
    bool deals = false;
    std::vector<std::string> hand;
    std::string discard;
    std::int32_t stock = 0;
    std::int32_t gameId = 0;
    std::string opponent;
    std::int32_t round = 0;
    std::int32_t total = 0;
    std::int32_t opponentTotal = 0;
    std::string commitment;
    std::int32_t turnSeconds = 0;
};

inline Protocol2Setup ReadProtocol2Setup(const Received& r) {
    NetDataReader reader = r.Fields();
    Protocol2Setup s;
    s.deals = reader.GetBool();
    s.hand = reader.GetStringArray();
    s.discard = reader.GetString();
    s.stock = reader.GetInt();
    s.gameId = reader.GetInt();
    s.opponent = reader.GetString();
    s.round = reader.GetInt();
    s.total = reader.GetInt();
    s.opponentTotal = reader.GetInt();
    s.commitment = reader.GetString();
    s.turnSeconds = reader.GetInt();
    EXPECT_FALSE(reader.Failed());
    return s;
}

// Two clients in one match; `seat0` asked first. The dealer is seat 1 (the scripted source
// answers the coin with its top value) unless the script says otherwise.
struct Pair {
    TestClient* seat0;
    TestClient* seat1;
    std::int32_t gameId;
};

// Two clients speaking protocol `version` (1 or 2) paired into one match. With the scripted
// source the decks are in build order and seat 1 deals: seat 0 holds 1O-7O, seat 1 8O-12O 1C
// 2C, 3C is face up, the stock starts 4C 5C 6C.
inline Pair StartMatch(ServerHarness& h, int version, const std::string& name0 = "Ana",
                       const std::string& name1 = "Luis") {
    TestClient& a = version == 1 ? h.Connect() : h.ConnectVersion2();
    TestClient& b = version == 1 ? h.Connect() : h.ConnectVersion2();
    a.Send(Msg(NetworkTags::Player_Ready).Text(name0));
    h.Pump();
    b.Send(Msg(NetworkTags::Player_Ready).Text(name1));
    h.Pump();
    const Received* setup = a.Last(NetworkTags::GameSetup);
    if (setup == nullptr) {
        return {&a, &b, 0};
    }
    return {&a, &b,
            version == 1 ? ReadProtocol1Setup(*setup).gameId : ReadProtocol2Setup(*setup).gameId};
}
