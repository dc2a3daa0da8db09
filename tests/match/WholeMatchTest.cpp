#include <gtest/gtest.h>

#include "match/AutoPlayer.h"
#include "match/MatchAudit.h"
#include "match/MatchFixture.h"

namespace {

using GameState = SceneController::GameState;

TEST(WholeMatchTest, MatchesPlayToTheEndWithTheTableConsistentEveryFrame) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        MatchFixture f(seed);
        f.store.SetFloat(SettingsKeys::Difficulty, 0.4f);
        f.Open();
        SeededRandom humanRandom(seed + 100);
        AutoPlayer human(*f.match, f.driver, 4, humanRandom);
        MatchAudit audit(*f.match);
        f.match->onRoundScored = [&audit](const SceneController&) { audit.RoundScored(); };
        int frames = 0;
        while (f.match->gameState != GameState::GameOver && frames < 400000) {
            human.Act();
            f.Frames(1);
            ++frames;
            std::string fault = audit.Check();
            ASSERT_EQ(fault, "") << "seed " << seed << " frame " << frames;
        }
        EXPECT_EQ(f.match->gameState, GameState::GameOver) << "seed " << seed;
        EXPECT_GT(audit.Rounds(), 0);
        std::printf("seed %llu: %d rounds, %d frames\n", static_cast<unsigned long long>(seed),
                    audit.Rounds(), frames);
    }
}

}  // namespace
