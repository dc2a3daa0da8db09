// tolvena-cli sim run as a process: its options, its exit statuses and its output.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "install/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

// The status starts at -1, which matches neither of the exit codes the tests expect, 0 and 2.
struct SimRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built program and collects its exit status and both output streams, so the tests judge
// it as a caller would.
SimRun Sim(const std::string& args) {
    const fs::path exe = fs::path(TOLVENA_BINARY_DIR) / "tolvena-cli";
    // EXPECT is used because googletest's ASSERT macros return without a value and cannot stand in
    // a function that returns a SimRun.
    EXPECT_TRUE(fs::exists(exe)) << exe << " is not built";
    SimRun run;
    run.status = RunCommand(exe.string() + " sim " + args, run.out, run.err);
    return run;
}

TEST(SimCommandTest, BadOptionsGiveOneLineAndStatusTwo) {
    // The first entry has no options at all and the second lacks --matches. Each of the others
    // spoils one option and keeps the required ones, so the refusal can be traced to it. Level 6
    // is just past 5, the highest level used in these tests, and the last entry ends before the
    // value.
    const char* bad[] = {
        "",
        "--human-level 4 --cpu-level 4",
        "--human-level 6 --cpu-level 4 --matches 1",
        "--human-level expert --cpu-level 4 --matches 1",
        "--human-level 4 --cpu-level 4 --matches 0",
        "--human-level 4 --cpu-level 4 --matches 1 --deck 44",
        "--human-level 4 --cpu-level 4 --matches 1 --jokers 3",
        "--human-level 4 --cpu-level 4 --matches 1 --close-limit 6",
        "--human-level 4 --cpu-level 4 --matches 1 --six-cards 2",
        "--human-level 4 --cpu-level 4 --matches 1 --jobs 0",
        "--human-level 4 --cpu-level 4 --matches 1 --seed -3",
        "--human-level 4 --cpu-level 4 --matches 1 --bogus",
        "--human-level 4 --cpu-level 4 --matches",
    };
    for (const char* args : bad) {
        const SimRun run = Sim(args);
        EXPECT_EQ(run.status, 2) << args;
        // Errors go to stderr alone, so a script reading stdout does not take a message for a
        // result. Exactly one newline also rules out a usage text after the message.
        EXPECT_TRUE(run.out.empty()) << args;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << args << ": " << run.err;
    }
}

// Checks the JSON against itself, since the winners are not known beforehand, and then runs the
// same seed again.
TEST(SimCommandTest, JsonSummaryAddsUpAndRepeatsWithASeedOnOneJob) {
    const std::string args =
        "--human-level hard --cpu-level veryhard --matches 6 --seed 42 --jobs 1 --deck 40 "
        "--jokers 1 --close-limit 4 --six-cards 0 --json";
    const SimRun first = Sim(args);
    ASSERT_EQ(first.status, 0) << first.err;
    // ordered_json keeps the keys as they were printed. With the plain json type they would come
    // out sorted and the order below could not be checked.
    const auto j = nlohmann::ordered_json::parse(first.out);
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) {
        keys.push_back(it.key());
    }
    const std::vector<std::string> want = {
        "humanLevel", "cpuLevel",       "deck",    "jokers",    "closeLimit", "sixCards",
        "seed",       "jobs",           "matches", "humanWins", "cpuWins",    "abandoned",
        "rounds",     "roundsPerMatch", "closes",  "frames",    "seconds",    "matchesPerSecond",
        "roundsWon",  "meanRoundPoints"};
    EXPECT_EQ(keys, want);
    // The levels are given by name but printed as numbers: hard is 2 and veryhard is 3.
    EXPECT_EQ(j["humanLevel"], 2);
    EXPECT_EQ(j["cpuLevel"], 3);
    EXPECT_EQ(j["deck"], 40);
    EXPECT_EQ(j["matches"], 6);
    // The wins of both seats make up the six matches asked for, which leaves none abandoned.
    EXPECT_EQ(j["humanWins"].get<int>() + j["cpuWins"].get<int>(), 6);
    // A round ends with one close, so the three kinds summed over both seats must equal the
    // rounds.
    long closes = 0;
    for (const char* side : {"human", "cpu"}) {
        for (const char* kind : {"knock", "menosdiez", "runcolor"}) {
            closes += j["closes"][side][kind].get<long>();
        }
    }
    EXPECT_EQ(closes, j["rounds"].get<long>());

    long won = 0;
    for (const char* side : {"human", "cpu"}) {
        won += j["roundsWon"][side].get<long>();
        EXPECT_TRUE(j["meanRoundPoints"][side].is_number()) << side;
    }
    // At most, not equal: the check leaves room for a round that neither seat wins.
    EXPECT_LE(won, j["rounds"].get<long>());

    const auto again = nlohmann::ordered_json::parse(Sim(args).out);
    // Counts only. The seconds and the speed differ from run to run even with the same seed.
    for (const char* key : {"humanWins", "cpuWins", "rounds", "closes", "frames"}) {
        EXPECT_EQ(again[key], j[key]) << key;
    }
}

// Only the timing keys and the echo of --jobs may differ between runs of one seed.
TEST(SimCommandTest, OneJobAndFourJobsPrintTheSameJson) {
    // Ends in "--jobs " so that the two runs differ in nothing but the number put after it.
    const std::string args =
        "--human-level extreme --cpu-level extreme --matches 16 --seed 2024 --json --jobs ";
    const SimRun one = Sim(args + "1");
    const SimRun four = Sim(args + "4");
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(four.status, 0) << four.err;
    auto a = nlohmann::ordered_json::parse(one.out);
    auto b = nlohmann::ordered_json::parse(four.out);
    EXPECT_EQ(a["jobs"], 1);
    EXPECT_EQ(b["jobs"], 4);
    // Taken out of both sides, so that what is left must agree.
    for (const char* key : {"jobs", "seconds", "matchesPerSecond"}) {
        a.erase(key);
        b.erase(key);
    }
    // Compares the text, so the order of the keys and the way numbers are written must match as
    // well as the values.
    EXPECT_EQ(a.dump(), b.dump());
}

// Gives one level as a number and one as a name and expects both to appear as titles: 0 as Basic,
// extreme as Extreme.
TEST(SimCommandTest, TablePrintsWinsClosesRoundsAndSpeed) {
    const SimRun run = Sim("--human-level 0 --cpu-level extreme --matches 3 --seed 5 --jobs 2");
    ASSERT_EQ(run.status, 0) << run.err;
    // Looks for pieces of text and not for whole lines, because the figures beside them depend on
    // the matches played.
    for (const char* text :
         {"Basic (human's seat) against Extreme (computer)", "matches won", "closes: knock",
          "closes: -10", "closes: Tolvena", "rounds won", "mean round points", "rounds per match",
          "matches per second", "seed 5, 2 jobs"}) {
        EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
    }
}

TEST(SimCommandTest, MaestroPlaysInEitherSeatByNumberOrName) {
    // The first run names maestro for the human's seat, the second gives the computer's seat level
    // 5, the same player by number.
    for (const char* args : {"--human-level maestro --cpu-level 3 --matches 2 --seed 3 --jobs 1",
                             "--human-level 4 --cpu-level 5 --matches 2 --seed 3 --jobs 1"}) {
        const SimRun run = Sim(args);
        ASSERT_EQ(run.status, 0) << args << ": " << run.err;
        EXPECT_NE(run.out.find("Maestro"), std::string::npos) << run.out;
        // The run of spaces is part of the match, so a change to the table's column width has to
        // be made here too.
        EXPECT_NE(run.out.find("matches played                  2"), std::string::npos) << run.out;
    }
}

}  // namespace
