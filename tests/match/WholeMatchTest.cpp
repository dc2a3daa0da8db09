/*
 * Plays whole card matches and checks the state as they run. The first test drives one match per
 * seed frame by frame, with an AutoPlayer acting for seat 4 and a MatchAudit asked for its verdict
 * after every frame. The others hand whole batches to MatchSimulator and check the totals it
 * returns. Seeds are fixed throughout, so a failing match can be played again.
 */
#include <gtest/gtest.h>

#include "match/MatchFixture.h"
#include "platform/Log.h"
#include "tools/AutoPlayer.h"
#include "tools/MatchAudit.h"
#include "tools/MatchSimulator.h"

namespace {

using GameState = SceneController::GameState;

TEST(WholeMatchTest, MatchesAtSixtyFramesASecondKeepTheTableConsistentEveryFrame) {
    int errors = 0;
    Log::SetSink([&errors](LogLevel level, std::string_view) {
        errors += level >= LogLevel::Error ? 1 : 0;
    });
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        MatchFixture f(seed);
        f.store.SetFloat(SettingsKeys::Difficulty, 0.4f);
        f.Open();
        // The player draws from its own stream, seeded 101, 102 and 103, apart from the match's
        // seed.
        SeededRandom humanRandom(seed + 100);
        AutoPlayer human(*f.match, f.driver, 4, humanRandom);
        MatchAudit audit(*f.match);
        f.match->OnRoundScored([&audit](const SceneController&) { audit.RoundScored(); });
        int frames = 0;
        // The cap ends a match that never finishes; the state check after the loop then reports
        // it.
        while (f.match->State() != GameState::GameOver && frames < 400000) {
            human.Act();
            f.Frames(1);
            ++frames;
            // An empty string means no fault. ASSERT stops at the first bad frame, and its message
            // gives the seed and frame to replay.
            ASSERT_EQ(audit.Check(), "") << "seed " << seed << " frame " << frames;
        }
        EXPECT_EQ(f.match->State(), GameState::GameOver) << "seed " << seed;
        EXPECT_GT(audit.Rounds(), 0);
        EXPECT_GT(human.Taps(), audit.Rounds()) << "the human's seat played through the pointer";
    }
    Log::SetSink({});
    EXPECT_EQ(errors, 0) << "no card was ever both in the stock and elsewhere";
}

// Rows below fill the fields in this order: "40/1 normal-veryhard" is deck 40, one joker, close
// limit 4, sixCards 1, human 1, cpu 3.
struct Variant {
    const char* name;
    int deck, jokers, closeLimit, sixCards, human, cpu;
    bool manual;
};

// Many whole matches over the rule variants and levels, the invariants checked every frame.
TEST(WholeMatchTest, ManyMatchesOverEveryVariantKeepTheInvariants) {
    const Variant variants[] = {
        {"48/2 extreme-extreme", 48, 2, 5, 1, 4, 4, false},
        {"40/0 basic-hard", 40, 0, 3, 0, 0, 2, false},
        {"40/1 normal-veryhard", 40, 1, 4, 1, 1, 3, false},
        {"48/0 hard-extreme manual", 48, 0, 5, 0, 2, 4, true},
        {"48/1 veryhard-basic manual", 48, 1, 3, 1, 3, 0, true},
        {"40/2 extreme-normal", 40, 2, 5, 1, 4, 1, false},
    };
    std::uint64_t seed = 11;
    for (const Variant& v : variants) {
        MatchSimulator::Options o;
        o.deckSize = v.deck;
        o.typeJoker = v.jokers;
        o.closeLimit = v.closeLimit;
        o.sixCards = v.sixCards;
        o.humanLevel = v.human;
        o.cpuLevel = v.cpu;
        o.manualOrder = v.manual;
        o.matches = 40;
        o.jobs = 4;
        // Variants take seeds 11 to 16 in table order, so inserting a row changes the matches of
        // those after it.
        o.seed = seed++;
        o.audit = true;
        const MatchSimulator::Result r = MatchSimulator::Run(o);
        SCOPED_TRACE(v.name);
        EXPECT_EQ(r.fault, "") << "seed " << o.seed;
        EXPECT_EQ(r.abandoned, 0);
        EXPECT_EQ(r.matches, o.matches);
        // Each match must have exactly one winner, so the two counts add up to the total.
        EXPECT_EQ(r.wins[0] + r.wins[1], r.matches);
        long closes = 0;
        for (const auto& side : r.closes) {
            for (long n : side) {
                closes += n;
            }
        }
        EXPECT_EQ(closes, r.rounds) << "one close per round";
        EXPECT_GE(r.minRounds, 1);
    }
}

TEST(WholeMatchTest, TheSameSeedPlaysTheSameMatchesOnOneJob) {
    MatchSimulator::Options o;
    o.humanLevel = 1;
    o.cpuLevel = 1;
    o.matches = 5;
    o.seed = 77;
    const auto a = MatchSimulator::Run(o);
    const auto b = MatchSimulator::Run(o);
    // Exact equality, frame count included, means that any randomness from outside the seed shows
    // up here.
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.rounds, b.rounds);
    EXPECT_EQ(a.wins, b.wins);
    EXPECT_EQ(a.closes, b.closes);
}

}  // namespace
