#pragma once

#include <cstdint>
#include <random>

// Uniform pseudo-random integers. Game code takes a RandomSource& so tests and tools
// can repeat a run with a seed.
class RandomSource {
  public:
    virtual ~RandomSource() = default;
    // A value drawn uniformly from [minInclusive, maxExclusive); minInclusive when the range is
    // empty.
    virtual int Range(int minInclusive, int maxExclusive) = 0;
};

// Mersenne-twister source with an explicit seed.
class SeededRandom final : public RandomSource {
  public:
    explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}

    int Range(int minInclusive, int maxExclusive) override {
        if (maxExclusive <= minInclusive) {
            return minInclusive;
        }
        std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
        return dist(engine_);
    }

    void Reseed(std::uint64_t seed) { engine_.seed(seed); }

  private:
    std::mt19937_64 engine_;
};
