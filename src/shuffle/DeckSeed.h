#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RandomSource.h"

// The verifiable shuffle of an online round. Each round has a fresh 32-byte seed; the deal and
// every reshuffle of that round follow from the seed alone, so the server can commit to the
// seed when it deals (the commitment is a hash that does not give the seed away) and reveal it
// when the round is over, and a device can then check both the commitment and every card it saw.
//
// Deal: Fisher-Yates over the online deck in build order, drawing from the ChaCha20 stream keyed
// by the seed with nonce 0. The k-th reshuffle of the round (k = 1, 2, ...): Fisher-Yates over
// the discard pile bottom to top, from the stream with nonce k (little-endian in the nonce's
// first four bytes). Commitment: BLAKE2b-256 of "tolvena-deck-seed/2" followed by the seed.
class DeckSeed {
  public:
    using Bytes = std::array<std::uint8_t, 32>;

    // A new seed from `random` (the server's source: system entropy, or a fixed seed in tests).
    static Bytes Draw(RandomSource& random);

    static Bytes Commitment(const Bytes& seed);
    // Whether `seed` is the one `commitment` was made for.
    static bool Matches(const Bytes& seed, const Bytes& commitment);

    // The round's deal order (50 card ids, position 0 first).
    static std::vector<std::string> DealOrder(const Bytes& seed);
    // The pile after the `k`-th reshuffle of the round: element 0 stays face up, the rest
    // becomes the stock in order, first drawn first.
    static std::vector<std::string> ReshuffleOrder(const Bytes& seed, int k,
                                                   std::vector<std::string> pile);

    // 64 lowercase hex digits, and back (none for any other text).
    static std::string ToHex(const Bytes& bytes);
    static std::optional<Bytes> FromHex(std::string_view text);
};
