#include <gtest/gtest.h>

#include <thread>

#include "server/ServerHarness.h"
#include "server/ServerStorage.h"
#include "shuffle/ChaCha20Random.h"
#include "store/TempFolder.h"
#include "tools/BotRunner.h"
#include "tools/LoadTestBot.h"

namespace {

struct BotTable {
    // With `records`, protocol-2 bots of their own names present identities.
    explicit BotTable(bool closes, int protocol = 1,
                      std::shared_ptr<ServerRecords> records = nullptr)
        : h(Settings(records)) {
        ChaCha20Random noise = ChaCha20Random::FromSeed(2024);
        for (int i = 0; i < 200000; ++i) {
            h.random.script.push_back(noise.Range(0, 50));
        }
        for (int i = 0; i < 4; ++i) {
            bots.push_back(std::make_unique<LoadTestBot>(
                h.NewEndpoint(), records ? BotRunner::BotName(i) : "Bot", LoadTestPace{},
                static_cast<std::uint64_t>(i), stats, closes));
            bots.back()->SetProtocol(protocol);
            if (records) {
                bots.back()->PresentIdentity();
            }
            bots.back()->Connect("127.0.0.1", 15500, ServerHarness::Key);
        }
    }
    static GameServerSettings Settings(std::shared_ptr<ServerRecords> records) {
        GameServerSettings settings = ServerHarness::Protocol1();
        settings.messagesPerSecond = 1e6;
        settings.messageBurst = 1e6;
        settings.records = std::move(records);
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
    for (const int protocol : {1, 2}) {
        BotTable table(false, protocol);
        table.Run([&] { return table.stats.reshuffles >= 4; });
        EXPECT_GE(table.stats.reshuffles, 4) << "protocol " << protocol;
        EXPECT_EQ(table.stats.errors, 0) << "protocol " << protocol;
        EXPECT_EQ(table.stats.disconnects, 0) << "protocol " << protocol;
        EXPECT_EQ(table.stats.outOfSequence, 0) << "protocol " << protocol;
    }
}

// Bots play whole matches through the server on random decks: every move they make is legal by
// their own copy of the table, so the server must refuse none of them (reshuffles, the three
// closes, round ends and the next rounds included). In protocol 2 a bot knows only its own
// hand, the pile and the size of the stock.
TEST(LoadTestBot, BotsPlayWholeMatchesWithoutARefusedMove) {
    for (const int protocol : {1, 2}) {
        BotTable table(true, protocol);
        LoadTestStats& stats = table.stats;
        table.Run([&] { return stats.matchesFinished >= 8; });
        EXPECT_EQ(stats.connected, 4) << "protocol " << protocol;
        EXPECT_GE(stats.matchesFinished, 8) << "protocol " << protocol;
        EXPECT_GT(stats.roundsScored, 8) << "protocol " << protocol;
        EXPECT_EQ(stats.errors, 0) << "protocol " << protocol;
        EXPECT_EQ(stats.disconnects, 0) << "protocol " << protocol;
        EXPECT_EQ(stats.outOfSequence, 0) << "protocol " << protocol;
        EXPECT_FALSE(stats.relayMilliseconds.empty()) << "protocol " << protocol;
    }
}

// With identities every decided match is recorded: the store ends up with exactly the matches
// whose ends the bots saw (each match counts once for each of its two players).
TEST(LoadTestBot, BotsWithIdentitiesHaveEveryFinishedMatchRecorded) {
    TempFolder folder;
    const auto store = OpenServerStore(folder.Path(), std::nullopt);
    // The database opens on the store's writer thread.
    bool open = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!open && std::chrono::steady_clock::now() < until) {
        try {
            open = store->SchemaVersion() > 0;
        } catch (const RecordStoreError&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ASSERT_TRUE(open);
    BotTable table(true, 2, std::make_shared<ServerRecords>(store));
    LoadTestStats& stats = table.stats;
    table.Run([&] { return stats.matchesFinished >= 8; });
    // The ends of matches the last pass decided.
    for (auto& bot : table.bots) {
        bot->Poll(table.h.now);
    }
    EXPECT_EQ(stats.identified, 4);
    EXPECT_EQ(stats.errors, 0);
    ASSERT_GE(stats.matchesFinished, 8);
    ASSERT_TRUE(store->Flush(std::chrono::seconds(10)));
    int recorded = 0;
    for (const LeaderboardEntry& entry : store->Leaderboard(10)) {
        recorded += entry.player.matches;
    }
    EXPECT_EQ(recorded, stats.matchesFinished);
}

// The sequence check: the opponent sent a draw then a discard (as the shared ledger records);
// what arrives must be exactly those, once each, in that order.
TEST(LoadTestBot, CountsRelayedMovesThatArriveLostDoubledOrSwapped) {
    const std::vector<std::string> order = DeckShuffler::OnlineDeckIds();
    const std::string drawn = order[15];
    const std::string thrown = order[0];
    const Msg draw = Msg(NetworkTags::PickDeckCard).Text(drawn);
    const Msg discard = Msg(NetworkTags::PlayCard).Text(thrown);
    struct Case {
        const char* what;
        std::vector<const Msg*> arrive;
        int outOfSequence;
        int relayed;
        int stillInFlight;
    };
    const Case cases[] = {
        {"in order", {&draw, &discard}, 0, 2, 0},
        {"the draw twice", {&draw, &draw}, 1, 1, 1},
        {"swapped", {&discard, &draw}, 2, 0, 2},
        {"the draw lost", {&discard}, 1, 0, 2},
    };
    for (const Case& c : cases) {
        ServerHarness h;
        LoadTestStats stats;
        LoadTestBot bot(h.NewEndpoint(), "Bot", LoadTestPace{}, 1, stats);
        const auto sent = LoadTestStats::Clock::now();
        stats.inFlight[{77, 1, 0}] = {static_cast<std::int32_t>(NetworkTags::PickDeckCard), drawn,
                                      sent};
        stats.inFlight[{77, 1, 1}] = {static_cast<std::int32_t>(NetworkTags::PlayCard), thrown,
                                      sent};
        const Msg setup =
            Msg(NetworkTags::GameSetup).Bool(true).Texts(order).Int(77).Text("Eva").Int(1);
        bot.OnNetworkReceive(NetworkEndpoint::ServerPeer, setup.Bytes());
        for (const Msg* message : c.arrive) {
            bot.OnNetworkReceive(NetworkEndpoint::ServerPeer, message->Bytes());
        }
        EXPECT_EQ(stats.outOfSequence, c.outOfSequence) << c.what;
        EXPECT_EQ(stats.movesRelayed, c.relayed) << c.what;
        EXPECT_EQ(stats.relayMilliseconds.size(), static_cast<std::size_t>(c.relayed)) << c.what;
        EXPECT_EQ(stats.Lost(LoadTestStats::Clock::now() + std::chrono::seconds(1)),
                  c.stillInFlight)
            << c.what;
    }
}

}  // namespace
