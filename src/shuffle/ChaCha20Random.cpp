/*
 * Turns the ChaCha20 keystream into 32-bit words and bounded integers. Range draws from NextWord,
 * which empties a buffer of words and has Refill make the next batch. Key, nonce and starting
 * counter fix the whole sequence, so two generators built alike give the same numbers.
 */
#include "shuffle/ChaCha20Random.h"

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

namespace {

bool SodiumReady() {
    // sodium_init returns 1 when the library was already initialised, so only a negative result is
    // a failure; the static keeps the first answer.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::uint32_t LoadLe(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void StoreLe(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

}  // namespace

ChaCha20Random::ChaCha20Random(const Key& key, const Nonce& nonce, std::uint32_t counter)
    : key_(key), nonce_(nonce), counter_(counter) {
    if (!SodiumReady()) {
        throw std::runtime_error("libsodium failed to initialise");
    }
}

ChaCha20Random ChaCha20Random::FromSeed(std::uint64_t seed) {
    Key key{};
    for (int i = 0; i < 8; ++i) {
        // Lowest byte first: seed 0x0102 gives key bytes 2, 1 and then zeros.
        key[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(seed >> (8 * i));
    }
    return ChaCha20Random(key, Nonce{});
}

std::optional<ChaCha20Random> ChaCha20Random::FromSystemEntropy() {
    if (!SodiumReady()) {
        return std::nullopt;
    }
    Key key{};
    Nonce nonce{};
    randombytes_buf(key.data(), key.size());
    randombytes_buf(nonce.data(), nonce.size());
    ChaCha20Random random(key, nonce);
    // Wipes the local copy of the key; the generator holds its own.
    sodium_memzero(key.data(), key.size());
    return random;
}

void ChaCha20Random::Refill() {
    // A batch never crosses the end of the 32-bit block counter: there the counter runs on into
    // the first nonce word, so the stream does not repeat after 2^32 blocks.
    const std::uint64_t untilWrap = std::uint64_t{1} << 32;
    // With the counter three blocks short of 2^32, this batch is 3 blocks instead of 8.
    const std::size_t blocks =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBlocksPerRefill, untilWrap - counter_));
    std::array<std::uint8_t, kBlockWords * kBlocksPerRefill * 4> bytes{};
    // The buffer is all zeros, so XOR in place leaves the bare keystream.
    crypto_stream_chacha20_ietf_xor_ic(bytes.data(), bytes.data(), blocks * kBlockWords * 4,
                                       nonce_.data(), counter_, key_.data());
    for (std::size_t i = 0; i < blocks * kBlockWords; ++i) {
        words_[i] = LoadLe(bytes.data() + 4 * i);
    }
    counter_ += static_cast<std::uint32_t>(blocks);
    // As a batch stops at the wrap at the latest, the sum lands exactly on 0 there. The carry is
    // little-endian: nonce bytes FF 00 00 00 become 00 01 00 00.
    if (counter_ == 0) {
        StoreLe(nonce_.data(), LoadLe(nonce_.data()) + 1);
    }
    available_ = blocks * kBlockWords;
    used_ = 0;
}

std::uint32_t ChaCha20Random::NextWord() {
    if (used_ == available_) {
        Refill();
    }
    return words_[used_++];
}

int ChaCha20Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    // Taken in 64 bits, since the distance between two ints can exceed an int.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) -
                                                 static_cast<std::int64_t>(minInclusive));
    // Reject the top partial bucket of the 32-bit range so every value is equally likely.
    const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
    // For a span of 50, 2^32 % 50 is 46, so the last 46 word values are drawn again.
    std::uint64_t word = NextWord();
    while (word >= limit) {
        word = NextWord();
    }
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) +
                            static_cast<std::int64_t>(word % span));
}
