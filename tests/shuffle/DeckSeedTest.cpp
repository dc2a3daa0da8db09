/*
 * Checks the shuffle that a 32-byte seed determines: its commitment, the first deal, later
 * reshuffles and the hex form. Seeds come from a generator started with a fixed number, so a run
 * repeats exactly and a failure can be reproduced. The tests share no state.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "shuffle/ChaCha20Random.h"
#include "shuffle/DeckSeed.h"
#include "shuffle/DeckShuffler.h"

namespace {

DeckSeed::Bytes SeedOf(std::uint64_t n) {
    ChaCha20Random random = ChaCha20Random::FromSeed(n);
    return DeckSeed::Draw(random);
}

}  // namespace

TEST(DeckSeed, CommitmentMatchesOnlyItsSeed) {
    const DeckSeed::Bytes seed = SeedOf(7);
    const DeckSeed::Bytes commitment = DeckSeed::Commitment(seed);
    EXPECT_TRUE(DeckSeed::Matches(seed, commitment));
    EXPECT_NE(commitment, seed);
    // Steps through bytes 0, 7, 14, 21 and 28, so one flipped bit is tried near the start, in the
    // middle and near the end of the seed.
    for (std::size_t i = 0; i < seed.size(); i += 7) {
        DeckSeed::Bytes tampered = seed;
        tampered[i] ^= 0x01;
        EXPECT_FALSE(DeckSeed::Matches(tampered, commitment)) << "byte " << i;
    }
}

TEST(DeckSeed, DealOrderIsARepeatablePermutationOfTheDeck) {
    const DeckSeed::Bytes seed = SeedOf(11);
    const std::vector<std::string> order = DeckSeed::DealOrder(seed);
    EXPECT_EQ(order, DeckSeed::DealOrder(seed));
    std::vector<std::string> sorted = order;
    std::vector<std::string> deck = DeckShuffler::OnlineDeckIds();
    std::sort(sorted.begin(), sorted.end());
    std::sort(deck.begin(), deck.end());
    EXPECT_EQ(sorted, deck);
    EXPECT_NE(order, DeckSeed::DealOrder(SeedOf(12)));
}

TEST(DeckSeed, EachReshuffleHasItsOwnStream) {
    const DeckSeed::Bytes seed = SeedOf(3);
    // Both iterators must belong to one container, so this relies on OnlineDeckIds() returning a
    // reference to the same list at each call.
    const std::vector<std::string> pile(DeckShuffler::OnlineDeckIds().begin(),
                                        DeckShuffler::OnlineDeckIds().begin() + 30);
    const std::vector<std::string> first = DeckSeed::ReshuffleOrder(seed, 1, pile);
    EXPECT_EQ(first, DeckSeed::ReshuffleOrder(seed, 1, pile));
    EXPECT_NE(first, DeckSeed::ReshuffleOrder(seed, 2, pile));
    EXPECT_TRUE(std::is_permutation(first.begin(), first.end(), pile.begin()));
}

TEST(DeckSeed, HexRoundTripsAndRefusesOtherTexts) {
    const DeckSeed::Bytes seed = SeedOf(5);
    const std::string hex = DeckSeed::ToHex(seed);
    ASSERT_EQ(hex.size(), 64U);
    EXPECT_EQ(DeckSeed::FromHex(hex), seed);
    std::string upper = hex;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    EXPECT_EQ(DeckSeed::FromHex(upper), seed);
    // The bad texts are empty, 63 characters, 65 characters, and 64 characters with two that are
    // not hex digits.
    for (const std::string& bad : {std::string(), hex.substr(1), hex + "0", "zz" + hex.substr(2)}) {
        EXPECT_FALSE(DeckSeed::FromHex(bad).has_value()) << bad;
    }
}
