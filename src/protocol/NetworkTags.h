#pragma once

#include <cstdint>

// Tags of the online messages: the first four bytes of every message (little-endian int).
// The values are fixed by the wire format; docs/protocol.md lists the fields of each.
enum class NetworkTags : std::int32_t {
    No_Player_Online = 0,
    On_Player_Disconnected = 1,
    Welcome = 2,
    Player_Ready = 3,
    GameSetup = 4,
    GetDeck = 5,
    SetDeck = 6,
    PlayCard = 7,
    PickTableCard = 8,
    PickDeckCard = 9,
    CloseGameCard = 10,
    FinishCloseCardGame = 11,
    LayoffCard = 12,
    FinishLayoffCard = 13,
    ShuffleDiscardedCards = 14,
    Close = 15,
    FinishClose = 16,
    RoundEnd = 17,
    TimeExceeded = 18,
    EndMatch = 19,
    ErrorMatch = 20,
    InfoServer = 21,
    // Protocol 2.
    Hello = 22,
    Refused = 23,
    Resume = 24,
    SeatView = 25,
    ResumeToken = 26,
    Rematch = 27,
    OpponentStatus = 28,
    // Lasting players (protocol 2).
    Identity = 29,
    Leaderboard = 30,
    LastMatches = 31,
    // Pairing across server processes (protocol 2).
    Redirect = 32,
    Ticket = 33,
};

// Number of tags; values from 0 to NetworkTagsCount - 1 are known.
inline constexpr std::int32_t NetworkTagsCount = 34;

// The protocol version the server names in its Welcome (what a protocol-1 client reads).
inline constexpr std::int32_t ProtocolVersion = 1;
// The versions this build speaks, oldest first.
inline constexpr std::int32_t ProtocolVersionFirst = 1;
inline constexpr std::int32_t ProtocolVersionLatest = 2;

// Why the server refuses a connection (Refused).
enum class RefusalReason : std::int32_t {
    UnsupportedVersion = 0,
    NameTaken = 1,
    ServerBusy = 2,
};

// How a protocol-2 match was decided (EndMatch).
enum class MatchEnd : std::int32_t {
    Points = 0,
    Time = 1,
    Violation = 2,
    Departure = 3,
    Concession = 4,
};

// Why a server refuses a pairing ticket (Ticket).
enum class TicketRefusal : std::int32_t {
    None = 0,
    Invalid = 1,  // malformed, unknown or for another server
    Expired = 2,
    Used = 3,
    OpponentGone = 4,  // the player it was to meet is no longer waiting
    Unavailable = 5,   // the server cannot check tickets now
};
