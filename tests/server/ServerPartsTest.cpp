#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/RateLimiter.h"
#include "server/PlayerNameRule.h"
#include "server/ServerOptions.h"
#include "shuffle/ChaCha20Random.h"
#include "shuffle/DeckShuffler.h"

namespace {

// The ChaCha20 block function test vector (key 00..1f, nonce 00 00 00 09 00 00 00 4a 00 00 00
// 00, block counter 1).
TEST(ChaCha20Random, MatchesTheStandardBlockVector) {
    ChaCha20Random::Key key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<std::uint8_t>(i);
    }
    const ChaCha20Random::Nonce nonce{0, 0, 0, 0x09, 0, 0, 0, 0x4a, 0, 0, 0, 0};
    ChaCha20Random random(key, nonce, 1);
    const std::uint32_t expected[16] = {0xe4e7f110, 0x15593bd1, 0x1fdd0f50, 0xc47120a3,
                                        0xc7f4d1c7, 0x0368c033, 0x9aaa2204, 0x4e6cd4c3,
                                        0x466482d2, 0x09aa9f07, 0x05d7c214, 0xa2028bd9,
                                        0xd19c12b5, 0xb94e16de, 0xe883d0cb, 0x4e3c50a2};
    for (std::uint32_t word : expected) {
        EXPECT_EQ(random.NextWord(), word);
    }
}

// At the end of the 32-bit block counter the stream goes on with the first nonce word one
// higher, never back to block 0 of the same nonce.
TEST(ChaCha20Random, CounterRunsOnIntoTheNonce) {
    ChaCha20Random::Key key{};
    key[0] = 7;
    const ChaCha20Random::Nonce nonce{0xff, 0xff, 0xff, 0xff, 1, 2, 3, 4, 5, 6, 7, 8};
    ChaCha20Random atEnd(key, nonce, 0xfffffffe);
    ChaCha20Random restart(key, nonce, 0);
    const ChaCha20Random::Nonce next{0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    ChaCha20Random carried(key, next, 0);
    for (int i = 0; i < 32; ++i) {
        atEnd.NextWord();
    }
    bool differsFromRestart = false;
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t word = atEnd.NextWord();
        EXPECT_EQ(word, carried.NextWord()) << "word " << i;
        differsFromRestart |= word != restart.NextWord();
    }
    EXPECT_TRUE(differsFromRestart);
}

TEST(ChaCha20Random, RangeStaysInBoundsAndSeedsRepeat) {
    ChaCha20Random a = ChaCha20Random::FromSeed(42);
    ChaCha20Random b = ChaCha20Random::FromSeed(42);
    ChaCha20Random c = ChaCha20Random::FromSeed(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const int x = a.Range(-3, 4);
        EXPECT_GE(x, -3);
        EXPECT_LT(x, 4);
        EXPECT_EQ(x, b.Range(-3, 4));
        differs |= x != c.Range(-3, 4);
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(a.Range(5, 5), 5);
    EXPECT_EQ(a.Range(5, 2), 5);
    const int wide = a.Range(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
    ASSERT_TRUE(ChaCha20Random::FromSystemEntropy().has_value());
}

// Every card reaches the first and the last position about equally often (bound: six standard
// deviations).
TEST(DeckShuffler, OrdersArePermutationsSpreadEvenly) {
    ChaCha20Random random = ChaCha20Random::FromSeed(7);
    const auto& ids = DeckShuffler::OnlineDeckIds();
    ASSERT_EQ(ids.size(), 50u);
    EXPECT_EQ(ids[48], "1J");
    EXPECT_EQ(ids[49], "2J");
    constexpr int kRuns = 20000;
    std::map<std::string, int> atFirst;
    std::map<std::string, int> atLast;
    for (int run = 0; run < kRuns; ++run) {
        const auto order = DeckShuffler::ShuffledOrder(random);
        ASSERT_EQ(std::set<std::string>(order.begin(), order.end()),
                  std::set<std::string>(ids.begin(), ids.end()));
        ++atFirst[order.front()];
        ++atLast[order.back()];
    }
    for (const std::string& id : ids) {
        EXPECT_NEAR(atFirst[id], kRuns / 50, 120) << id;
        EXPECT_NEAR(atLast[id], kRuns / 50, 120) << id;
    }
}

TEST(PlayerNameRule, AcceptsTheClientsLettersOnly) {
    struct Case {
        const char* name;
        bool valid;
    };
    const Case cases[] = {
        {"Jugador", true},
        {"Ana María", true},
        {"Ñandú Güemes", true},
        {"ÁÉÍÓÚ áéíóú ñÑüÜ", true},
        {" ", true},
        {"", false},
        {"Ana_1", false},
        {"Ana\tMaría", false},
        {"Zoë", false},
        {"ç", false},
        {"\xC3", false},          // cut sequence
        {"\xC1\x81", false},      // overlong A
        {"\xE2\x82\xAC", false},  // three-byte letter
        {"abcdefghijklmnopqrstuvwx", true},
        {"abcdefghijklmnopqrstuvwxy", false},
        {"ññññññññññññññññññññññññ", true},
        {"ñññññññññññññññññññññññññ", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlayerNameRule::IsValid(c.name), c.valid) << c.name;
    }
}

TEST(RateLimiter, AllowsTheBurstThenTheRate) {
    RateLimiter limiter(10.0, 5.0);
    const auto t0 = RateLimiter::Clock::time_point{} + std::chrono::seconds(100);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(limiter.Allow(t0)) << i;
    }
    EXPECT_FALSE(limiter.Allow(t0));
    EXPECT_FALSE(limiter.Allow(t0 + std::chrono::milliseconds(50)));
    EXPECT_TRUE(limiter.Allow(t0 + std::chrono::milliseconds(110)));
    // A long pause refills only up to the burst.
    const auto t1 = t0 + std::chrono::seconds(60);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(limiter.Allow(t1)) << i;
    }
    EXPECT_FALSE(limiter.Allow(t1));
}

TEST(ServerOptions, ParsesEveryFlagInBothForms) {
    ServerOptions options;
    std::string error;
    ASSERT_EQ(ServerOptions::FromArguments(
                  {"--bind", "127.0.0.1", "--port=16000", "--key", "k", "--max-peers", "10",
                   "--peers-per-address=3", "--turn-seconds", "30", "--log-level=debug", "--seed",
                   "9", "--protocol-1", "--grace-seconds=0"},
                  options, error),
              ServerOptions::Parse::Run)
        << error;
    EXPECT_EQ(options.bindAddress, "127.0.0.1");
    EXPECT_EQ(options.port, 16000);
    EXPECT_EQ(options.key, "k");
    EXPECT_EQ(options.maxPeers, 10);
    EXPECT_EQ(options.peersPerAddress, 3);
    EXPECT_EQ(options.turnSeconds, 30);
    EXPECT_EQ(options.logLevel, LogLevel::Debug);
    EXPECT_EQ(options.seed, 9u);
    EXPECT_TRUE(options.protocol1);
    EXPECT_EQ(options.graceSeconds, 0);

    ServerOptions defaults;
    ASSERT_EQ(ServerOptions::FromArguments({}, defaults, error), ServerOptions::Parse::Run);
    EXPECT_EQ(defaults.port, 15500);
    EXPECT_EQ(defaults.bindAddress, "0.0.0.0");
    EXPECT_EQ(defaults.turnSeconds, 60);
    EXPECT_FALSE(defaults.key.has_value());
    EXPECT_FALSE(defaults.protocol1);
    EXPECT_EQ(defaults.graceSeconds, 60);
    EXPECT_EQ(ServerOptions::FromArguments({"--help"}, defaults, error),
              ServerOptions::Parse::Help);
}

TEST(ServerOptions, RejectsBadFlagsWithoutEchoingValues) {
    const std::vector<std::vector<std::string>> bad = {
        {"--port", "0"},
        {"--port", "65536"},
        {"--port", "15500x"},
        {"--port"},
        {"--max-peers", "1"},
        {"--max-peers", "5000"},
        {"--turn-seconds", "5"},
        {"--grace-seconds", "601"},
        {"--grace-seconds", "-1"},
        {"--log-level", "loud"},
        {"--seed", "-1"},
        {"--key", ""},
        {"--key", "a", "--config", "f"},
        {"--bind", "localhost"},
        {"--bind", "1.2.3"},
        {"--bind", "::1"},
        {"--frobnicate"},
        {"--kye=secreto"},
        {"extra"},
    };
    for (const auto& args : bad) {
        ServerOptions options;
        std::string error;
        EXPECT_EQ(ServerOptions::FromArguments(args, options, error), ServerOptions::Parse::Error)
            << args[0];
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find("secreto"), std::string::npos) << error;
    }
}

}  // namespace
