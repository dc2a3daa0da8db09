#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/RandomSource.h"

// A RandomSource of cryptographic quality: the ChaCha20 keystream (20 rounds, 32-byte key,
// 96-bit nonce, 32-bit block counter) from libsodium. The server deals from it, so a player
// cannot predict the next deck from the previous ones.
class ChaCha20Random final : public RandomSource {
  public:
    using Key = std::array<std::uint8_t, 32>;
    using Nonce = std::array<std::uint8_t, 12>;

    ChaCha20Random(const Key& key, const Nonce& nonce, std::uint32_t counter = 0);

    // A generator keyed from a 64-bit seed (repeatable runs and tests only).
    static ChaCha20Random FromSeed(std::uint64_t seed);
    // A generator keyed from the operating system's random source; none when it is unavailable.
    static std::optional<ChaCha20Random> FromSystemEntropy();

    // Uniform in [minInclusive, maxExclusive) without modulo bias.
    int Range(int minInclusive, int maxExclusive) override;

    std::uint32_t NextWord();

  private:
    static constexpr std::size_t kBlockWords = 16;
    static constexpr std::size_t kBlocksPerRefill = 8;

    void Refill();

    Key key_{};
    Nonce nonce_{};
    std::uint32_t counter_ = 0;
    std::array<std::uint32_t, kBlockWords * kBlocksPerRefill> words_{};
    std::size_t available_ = 0;
    std::size_t used_ = 0;
};
