// The full evaluation report of many random hands, checked against digests recorded from the
// evaluator as it stood before its rewrite for speed. Any change of a group, its order, a play,
// the best play, a flag, the close card, a sort or a layoff changes a digest.
//
// To record the table anew (only when the evaluation is meant to change), run
//   TOLVENA_PRINT_GOLDEN=1 build/test_hand --gtest_filter='GoldenEval.*'
// and paste the printed rows into kGolden.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "hand/HandReport.h"
#include "hand/HandTestSupport.h"

namespace {

constexpr int kBlocks = 12;
constexpr int kHandsPerBlock = 250;

// splitmix64: the same numbers on every platform, unlike the standard distributions.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
    void Shuffle(std::vector<Card*>& cards) {
        for (std::size_t i = cards.size(); i > 1; --i) {
            std::swap(cards[i - 1], cards[Below(i)]);
        }
    }

  private:
    std::uint64_t state_;
};

std::uint64_t Fnv1a(const std::string& text, std::uint64_t hash) {
    for (unsigned char c : text) {
        hash = (hash ^ c) * 0x100000001B3ULL;
    }
    return hash;
}

// A hand of mostly seven or eight cards; a third of them drawn from a few values of a few suits
// with the jokers, where groups and plays are many.
CardList RandomHand(Rng& rng, const std::vector<Card*>& deck, int deckSize) {
    std::vector<Card*> pool;
    if (rng.Below(3) == 0) {
        const int ranks = deckSize / 4;
        const int low = 1 + static_cast<int>(rng.Below(static_cast<std::size_t>(ranks - 5)));
        const int high = low + 3 + static_cast<int>(rng.Below(4));
        const std::size_t suitMask = 1 + rng.Below(15);
        for (Card* card : deck) {
            const std::size_t suit = std::string("OCEB").find(card->Suit);
            if (card->IsJoker() || (card->Value >= low && card->Value <= high &&
                                    suit != std::string::npos && ((suitMask >> suit) & 1) != 0)) {
                pool.push_back(card);
            }
        }
    } else {
        pool = deck;
    }
    rng.Shuffle(pool);
    const std::size_t size = rng.Below(10) == 0 ? rng.Below(7) : 7 + rng.Below(2);
    return CardList(pool.begin(), pool.begin() + static_cast<long>(std::min(size, pool.size())));
}

// Digests of blocks of hands for one deck and joker scheme. One player evaluates every hand in
// turn, as in a match, so state left by one evaluation (or a layoff) would show in the next.
std::vector<std::uint64_t> Digests(int deckSize, int typeJoker) {
    TestDeck deck(deckSize, typeJoker);
    std::vector<Card*> cards;
    for (const auto& card : deck.All()) {
        cards.push_back(card.get());
    }
    Rng rng(static_cast<std::uint64_t>(deckSize * 10 + typeJoker));
    Player player;
    HandReport report;
    std::vector<std::uint64_t> digests;
    std::string line;
    for (int block = 0; block < kBlocks; ++block) {
        std::uint64_t hash = 0xCBF29CE484222325ULL;
        for (int i = 0; i < kHandsPerBlock; ++i) {
            player.CloseLimitNumber = 3 + static_cast<int>(rng.Below(3));
            player.SixCardsLimit = static_cast<int>(rng.Below(2));
            player.handPlayer = RandomHand(rng, cards, deckSize);
            // Every fourth hand is offered up to three other cards for layoff.
            CardList layoff;
            const bool withLayoff = i % 4 == 0;
            if (withLayoff) {
                std::vector<Card*> rest;
                for (Card* card : cards) {
                    if (std::find(player.handPlayer.begin(), player.handPlayer.end(), card) ==
                        player.handPlayer.end()) {
                        rest.push_back(card);
                    }
                }
                rng.Shuffle(rest);
                layoff.assign(rest.begin(), rest.begin() + 3);
            }
            player.FindBestPlay();
            line.clear();
            report.Append(line, player, layoff, withLayoff);
            hash = Fnv1a(line, hash);
        }
        digests.push_back(hash);
    }
    return digests;
}

struct Golden {
    int deckSize;
    int typeJoker;
    std::uint64_t digests[kBlocks];
};

// clang-format off
constexpr Golden kGolden[] = {
    {40, 0, {
      0x5d42fa471de0a9edULL, 0x10a6afbd91d8f352ULL, 0xe25886a1ed963c84ULL,
      0xbff146d0bcd7fe2dULL, 0xd51701f5c17e36a8ULL, 0x7e97332d31a812d7ULL,
      0x86b875636780b1baULL, 0x6e0bf451529beb08ULL, 0x83bc36849dcec6d9ULL,
      0x76b1a25aba323c46ULL, 0xcbaa51db8880d2dcULL, 0x184fd2dc1d742269ULL}},
    {40, 1, {
      0xd073ae4c45cbeed5ULL, 0x8e3b1787e0251c74ULL, 0x75be1ba7d96b9a71ULL,
      0x58e079ba4567a046ULL, 0xeaa649f58a7b23e0ULL, 0x5f2d945c6289d674ULL,
      0x9e75ceba0e9315bcULL, 0xff5ec70d50efea41ULL, 0x5d116eed06733a0cULL,
      0x99b25b46419faa5aULL, 0xabbecc523570da69ULL, 0x1e18644f41a7c19cULL}},
    {40, 2, {
      0xe04f7919152df7dbULL, 0x7b66c40695838436ULL, 0xba5da89462568296ULL,
      0x8273c01fe6b52936ULL, 0x969c93039326c045ULL, 0x07deca80c8b07bb7ULL,
      0x6de30723778d65baULL, 0x60999ce284208293ULL, 0xbecc260dd4e31f7fULL,
      0xef6bec59d455e62fULL, 0xd66e9e82204ac87cULL, 0x04e83f7cbb67dbe7ULL}},
    {48, 0, {
      0xa43b516988bdf8b1ULL, 0x5e57b72a872e22e1ULL, 0x7fe115779a20a3f2ULL,
      0x95ca521d72285970ULL, 0xb163bc59bd102175ULL, 0x14f26163dad9c84bULL,
      0xbe617134446dcfd4ULL, 0x4e3cdc4c5f05a1eeULL, 0xbc87e952136eedd2ULL,
      0xa9487b87b760cbacULL, 0xad102272ad8e4ca5ULL, 0x8349e102716ca5ebULL}},
    {48, 1, {
      0x3d177ec08fbd9f40ULL, 0x86995d5d9fa37668ULL, 0x7691896a56a3e147ULL,
      0x321d88be6f43da73ULL, 0x0b3c403055b69283ULL, 0xc6614da19924a296ULL,
      0x84448bb019e4fecbULL, 0x984ec2d7347f6ebfULL, 0xd879b8db64b812a9ULL,
      0x8a29cd3ef6632c35ULL, 0x097a89adbf9900bdULL, 0x85f615a93fd2eff4ULL}},
    {48, 2, {
      0xae3bdba746e24be3ULL, 0xcd59f9bd92a32826ULL, 0xb03405719aa9cad0ULL,
      0x60fccce57f3cf3bbULL, 0xde2603ece923d10cULL, 0xf909c51e9101e2ecULL,
      0x2657d7bbd9b2ac60ULL, 0x90d45e938c318d9cULL, 0xc15f1d2603b985d9ULL,
      0x3c87d96029ecf4b2ULL, 0xb62fd212b5fe6fb5ULL, 0xc04b3c504b3342a7ULL}},
};
// clang-format on

TEST(GoldenEval, ReportsMatchTheRecordedDigests) {
    const bool print = std::getenv("TOLVENA_PRINT_GOLDEN") != nullptr;
    for (int deckSize : {40, 48}) {
        for (int typeJoker : {0, 1, 2}) {
            const std::vector<std::uint64_t> got = Digests(deckSize, typeJoker);
            if (print) {
                std::printf("    {%d, %d, {", deckSize, typeJoker);
                for (std::size_t b = 0; b < got.size(); ++b) {
                    std::printf("%s0x%016llxULL", b == 0 ? "" : ", ",
                                static_cast<unsigned long long>(got[b]));
                }
                std::printf("}},\n");
                continue;
            }
            const Golden* golden = nullptr;
            for (const Golden& g : kGolden) {
                if (g.deckSize == deckSize && g.typeJoker == typeJoker) {
                    golden = &g;
                }
            }
            ASSERT_NE(golden, nullptr)
                << "no digests for deck " << deckSize << " jokers " << typeJoker;
            for (int b = 0; b < kBlocks; ++b) {
                EXPECT_EQ(got[static_cast<std::size_t>(b)], golden->digests[b])
                    << "deck " << deckSize << " jokers " << typeJoker << ": hands "
                    << b * kHandsPerBlock << " to " << (b + 1) * kHandsPerBlock - 1;
            }
        }
    }
    if (print) {
        GTEST_SKIP() << "digests printed, not checked";
    }
}

}  // namespace
