/*
 * Produces random numbers from the ChaCha20 block function. The constructor lays out constants,
 * key, counter and nonce as sixteen words; NextWord hands out one block word at a time and calls
 * Refill when the block is spent, and Range maps words to an interval. Equal key, nonce and
 * counter give an equal stream. Drawing changes the state without a lock, so an object must not be
 * shared between threads unguarded.
 */
#include "server/ChaCha20Random.h"

#include <fstream>

namespace {

// n must lie between 1 and 31, since shifting by 32 is undefined.
constexpr std::uint32_t Rotl(std::uint32_t v, int n) {
    return (v << n) | (v >> (32 - n));
}

void QuarterRound(std::array<std::uint32_t, 16>& x, int a, int b, int c, int d) {
    x[a] += x[b];
    x[d] = Rotl(x[d] ^ x[a], 16);
    x[c] += x[d];
    x[b] = Rotl(x[b] ^ x[c], 12);
    x[a] += x[b];
    x[d] = Rotl(x[d] ^ x[a], 8);
    x[c] += x[d];
    x[b] = Rotl(x[b] ^ x[c], 7);
}

// Built byte by byte, so the result does not depend on the host's byte order: 01 02 00 00 gives
// 513.
std::uint32_t LoadLe(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

ChaCha20Random::ChaCha20Random(const Key& key, const Nonce& nonce, std::uint32_t counter) {
    state_[0] = 0x61707865;
    state_[1] = 0x3320646e;
    state_[2] = 0x79622d32;
    state_[3] = 0x6b206574;
    for (int i = 0; i < 8; ++i) {
        state_[static_cast<std::size_t>(4 + i)] = LoadLe(key.data() + 4 * i);
    }
    state_[12] = counter;
    for (int i = 0; i < 3; ++i) {
        state_[static_cast<std::size_t>(13 + i)] = LoadLe(nonce.data() + 4 * i);
    }
}

ChaCha20Random ChaCha20Random::FromSeed(std::uint64_t seed) {
    Key key{};
    for (int i = 0; i < 8; ++i) {
        // Lowest byte first: seed 258 gives the bytes 2, 1, then zeros.
        key[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(seed >> (8 * i));
    }
    return ChaCha20Random(key, Nonce{});
}

std::optional<ChaCha20Random> ChaCha20Random::FromSystemEntropy() {
    std::ifstream urandom("/dev/urandom", std::ios::binary);
    Key key{};
    Nonce nonce{};
    // A failed or short read yields no generator, so a partly filled key is not used.
    if (!urandom.read(reinterpret_cast<char*>(key.data()), key.size()) ||
        !urandom.read(reinterpret_cast<char*>(nonce.data()), nonce.size())) {
        return std::nullopt;
    }
    return ChaCha20Random(key, nonce);
}

void ChaCha20Random::Refill() {
    std::array<std::uint32_t, 16> x = state_;
    // Each pass mixes the four columns, then the four diagonals; ten passes make the twenty
    // rounds.
    for (int round = 0; round < 10; ++round) {
        QuarterRound(x, 0, 4, 8, 12);
        QuarterRound(x, 1, 5, 9, 13);
        QuarterRound(x, 2, 6, 10, 14);
        QuarterRound(x, 3, 7, 11, 15);
        QuarterRound(x, 0, 5, 10, 15);
        QuarterRound(x, 1, 6, 11, 12);
        QuarterRound(x, 2, 7, 8, 13);
        QuarterRound(x, 3, 4, 9, 14);
    }
    for (std::size_t i = 0; i < 16; ++i) {
        // Adding the input back keeps the rounds from being run backwards from the output.
        block_[i] = x[i] + state_[i];
    }
    // The counter runs on into the first nonce word, so the stream does not repeat after 2^32
    // blocks.
    if (++state_[12] == 0) {
        ++state_[13];
    }
    used_ = 0;
}

std::uint32_t ChaCha20Random::NextWord() {
    if (used_ == block_.size()) {
        Refill();
    }
    return block_[used_++];
}

int ChaCha20Random::Range(int minInclusive, int maxExclusive) {
    // An empty range draws no word, so the stream does not advance.
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    // Widened first, as the difference of two ints can overflow an int.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) -
                                                 static_cast<std::int64_t>(minInclusive));
    // Reject the top partial bucket of the 32-bit range so every value is equally likely.
    const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
    std::uint64_t word = NextWord();
    // For span 6, 2^32 leaves remainder 4, so the top four words are redrawn; word 10 gives
    // minInclusive + 4.
    while (word >= limit) {
        word = NextWord();
    }
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) +
                            static_cast<std::int64_t>(word % span));
}
