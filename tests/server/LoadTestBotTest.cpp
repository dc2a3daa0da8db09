#include <gtest/gtest.h>

#include "server/ChaCha20Random.h"
#include "server/LoadTestBot.h"
#include "server/ServerHarness.h"

namespace {

struct BotTable {
    explicit BotTable(bool closes) : h(Settings()) {
        ChaCha20Random noise = ChaCha20Random::FromSeed(2024);
        for (int i = 0; i < 200000; ++i) {
            h.random.script.push_back(noise.Range(0, 50));
        }
        for (int i = 0; i < 4; ++i) {
            bots.push_back(std::make_unique<LoadTestBot>(
                h.NewEndpoint(), "Bot", std::chrono::milliseconds(0), stats, closes));
            bots.back()->Connect("127.0.0.1", 15500, ServerHarness::Key);
        }
    }
    static GameServerSettings Settings() {
        GameServerSettings settings;
        settings.messagesPerSecond = 1e6;
        settings.messageBurst = 1e6;
        return settings;
    }
    template <typename Done>
    void Run(Done done) {
        for (int step = 0; step < 200000 && !done(); ++step) {
            for (auto& bot : bots) {
                bot->Update(h.now);
            }
            h.PumpServer();
            h.now += std::chrono::milliseconds(10);
        }
    }
    ServerHarness h;
    LoadTestStats stats;
    std::vector<std::unique_ptr<LoadTestBot>> bots;
};

TEST(LoadTestBot, BotsThatNeverCloseGetTheStockRefilled) {
    BotTable table(false);
    table.Run([&] { return table.stats.reshuffles >= 4; });
    EXPECT_GE(table.stats.reshuffles, 4);
    EXPECT_EQ(table.stats.errors, 0);
    EXPECT_EQ(table.stats.disconnects, 0);
}

// Bots play whole matches through the server on random decks: every move they make is legal by
// their own copy of the table, so the server must refuse none of them (reshuffles, the three
// closes, round ends and the next rounds included).
TEST(LoadTestBot, BotsPlayWholeMatchesWithoutARefusedMove) {
    BotTable table(true);
    LoadTestStats& stats = table.stats;
    table.Run([&] { return stats.matchesFinished >= 8; });
    EXPECT_EQ(stats.connected, 4);
    EXPECT_GE(stats.matchesFinished, 8);
    EXPECT_GT(stats.roundsScored, 8);
    EXPECT_EQ(stats.errors, 0);
    EXPECT_EQ(stats.disconnects, 0);
    EXPECT_FALSE(stats.relayMilliseconds.empty());
}

}  // namespace
