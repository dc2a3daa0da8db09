/*
 * Derives a round's card orders and its commitment from one 32-byte seed. The seed is the ChaCha20
 * key and the shuffle's number the nonce, so a reshuffle can be recomputed without replaying the
 * ones before it. Changing how words are drawn, the build order or the label breaks agreement with
 * seeds and commitments already given out.
 */
#include "shuffle/DeckSeed.h"

#include <sodium.h>

#include <stdexcept>

#include "shuffle/ChaCha20Random.h"
#include "shuffle/DeckShuffler.h"

namespace {

constexpr std::string_view kCommitmentLabel = "tolvena-deck-seed/2";

ChaCha20Random StreamFor(const DeckSeed::Bytes& seed, std::uint32_t k) {
    ChaCha20Random::Nonce nonce{};
    for (std::size_t i = 0; i < 4; ++i) {
        // k = 258 gives nonce bytes 2, 1, 0, 0. The deal uses k = 0, so a reshuffle numbered 0
        // would draw the same stream as the deal.
        nonce[i] = static_cast<std::uint8_t>(k >> (8 * i));
    }
    return ChaCha20Random(seed, nonce);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

DeckSeed::Bytes DeckSeed::Draw(RandomSource& random) {
    Bytes seed{};
    for (std::uint8_t& byte : seed) {
        byte = static_cast<std::uint8_t>(random.Range(0, 256));
    }
    return seed;
}

DeckSeed::Bytes DeckSeed::Commitment(const Bytes& seed) {
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium failed to initialise");
    }
    Bytes out{};
    crypto_generichash_state state;
    // A null key of length 0 selects the unkeyed hash. The label goes in before the seed, without
    // a terminating zero.
    crypto_generichash_init(&state, nullptr, 0, out.size());
    crypto_generichash_update(&state,
                              reinterpret_cast<const unsigned char*>(kCommitmentLabel.data()),
                              kCommitmentLabel.size());
    crypto_generichash_update(&state, seed.data(), seed.size());
    crypto_generichash_final(&state, out.data(), out.size());
    return out;
}

bool DeckSeed::Matches(const Bytes& seed, const Bytes& commitment) {
    const Bytes actual = Commitment(seed);
    // Compares in constant time, so the duration does not tell where the bytes differ.
    return sodium_memcmp(actual.data(), commitment.data(), actual.size()) == 0;
}

std::vector<std::string> DeckSeed::DealOrder(const Bytes& seed) {
    ChaCha20Random stream = StreamFor(seed, 0);
    return DeckShuffler::ShuffledOrder(stream);
}

std::vector<std::string> DeckSeed::ReshuffleOrder(const Bytes& seed, int k,
                                                  std::vector<std::string> pile) {
    // The pile came in by value, so the caller's list keeps its order unless it was moved in.
    ChaCha20Random stream = StreamFor(seed, static_cast<std::uint32_t>(k));
    DeckShuffler::Shuffle(pile, stream);
    return pile;
}

std::string DeckSeed::ToHex(const Bytes& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        out.push_back(kDigits[byte >> 4]);
        out.push_back(kDigits[byte & 0x0F]);
    }
    return out;
}

std::optional<DeckSeed::Bytes> DeckSeed::FromHex(std::string_view text) {
    Bytes out{};
    if (text.size() != out.size() * 2) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The length check above keeps both indexes in range. "a7" gives 10 and 7, joined as 10 *
        // 16 + 7 = 167.
        const int high = HexDigit(text[2 * i]);
        const int low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        out[i] = static_cast<std::uint8_t>((high << 4) | low);
    }
    return out;
}
