// Seeded matches between two headless bots on the real game server, with every frame of both
// tables checked: a card at rest on the discard pile, in the player's own hand or in a revealed
// opposing hand shows its face.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cards/Card.h"
#include "online/GameClient.h"
#include "platform/LoopbackNetwork.h"
#include "platform/RandomSource.h"
#include "server/GameServer.h"
#include "tools/BotRunner.h"
#include "tools/OnlineBot.h"

namespace {

constexpr const char* kKey = "clavesecretá";

// The game server on the in-process network, on the bots' clock.
struct SeededServer {
    explicit SeededServer(std::uint64_t seed) : random(seed), host(net.CreateHost()) {
        HostSettings settings;
        settings.key = kKey;
        host->Start(settings);
        GameServerSettings serverSettings;
        serverSettings.offerProtocol1 = true;
        server = std::make_unique<GameServer>(*host, serverSettings, random, [this] {
            return GameServer::Clock::time_point() +
                   std::chrono::duration_cast<GameServer::Clock::duration>(
                       std::chrono::duration<double>(now));
        });
    }
    void Pump(double virtualSeconds) {
        now = virtualSeconds;
        host->Poll(*server, 0);
        server->Tick();
    }

    SeededRandom random;
    LoopbackNetwork net;
    std::unique_ptr<NetworkHost> host;
    std::unique_ptr<GameServer> server;
    double now = 0.0;
};

struct FaceAudit {
    // One entry per card found face down, per round and place.
    std::set<std::string> faults;
    long restingChecked = 0;         // card-frames checked on the pile and in the own hand
    long revealedChecked = 0;        // card-frames checked in revealed opposing hands
    std::vector<std::string> first;  // each fault as first seen

    void Check(const GameClient& client, std::uint64_t seed, int seat, long frame) {
        for (const Card* card : client.Pile()) {
            // The close card lies face down on purpose.
            if (card != client.CloseCard()) {
                Expect(*card, "pile", client, seed, seat, frame, restingChecked);
            }
        }
        for (const Card* card : client.PlayerHand().handPlayer) {
            Expect(*card, "hand", client, seed, seat, frame, restingChecked);
        }
        if (client.CpuRevealed()) {
            for (const Card* card : client.RivalHand().handPlayer) {
                Expect(*card, "revealed hand", client, seed, seat, frame, revealedChecked);
            }
        }
    }

  private:
    void Expect(const Card& card, const char* where, const GameClient& client, std::uint64_t seed,
                int seat, long frame, long& checked) {
        if (card.IsAnimate()) {
            return;
        }
        ++checked;
        if (card.ShownImage() == card.frontCard) {
            return;
        }
        const std::string fault = "seed " + std::to_string(seed) + ", seat " +
                                  std::to_string(seat) + ", round " +
                                  std::to_string(client.RoundNumber()) + ": " + card.CardID +
                                  " face down in the " + where;
        if (faults.insert(fault).second) {
            first.push_back(fault + " (frame " + std::to_string(frame) + ", state " +
                            std::to_string(static_cast<int>(client.State())) + ")");
        }
    }
};

}  // namespace

TEST(CardFaceTest, EveryCardAtRestOnThePileOrInAShownHandIsFaceUpInSeededBotMatches) {
    constexpr int kSeeds = 20;
    constexpr int kMatches = 2;
    constexpr long kFrameLimit = 400000;
    FaceAudit audit;
    int finished = 0;
    for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
        SeededServer server(seed);
        BotRunner::Options options;
        options.protocol = 1;
        options.key = kKey;
        options.count = 2;
        options.matches = kMatches;
        options.seed = seed;
        // Every level, at two frame rates: the overlaps depend on the timing.
        options.level = static_cast<int>(seed % 5);
        options.frameSeconds = seed % 2 == 0 ? 1.0f / 60.0f : 1.0f / 30.0f;
        BotRunner runner(options, [&server] { return server.net.CreateClient(); });
        long frame = 0;
        while (!runner.Done() && frame < kFrameLimit) {
            runner.Step();
            server.Pump(runner.VirtualSeconds());
            ++frame;
            for (int seat = 0; seat < 2; ++seat) {
                audit.Check(runner.Client(seat), seed, seat, frame);
            }
        }
        EXPECT_TRUE(runner.Done()) << "seed " << seed;
        EXPECT_EQ(runner.Result().errors, 0) << "seed " << seed;
        finished += runner.Result().matchesFinished;
    }
    for (std::size_t i = 0; i < audit.first.size() && i < 1000; ++i) {
        ADD_FAILURE() << audit.first[i];
    }
    EXPECT_EQ(audit.faults.size(), 0u);
    // The audit looked at real play, revealed hands included.
    EXPECT_EQ(finished, kSeeds * kMatches * 2);
    EXPECT_GT(audit.restingChecked, 0);
    EXPECT_GT(audit.revealedChecked, 0);
}
