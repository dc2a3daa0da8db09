// tolvena-cli ratings, run as the real program on a real SQLite database.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "install/ProgramRun.h"
#include "records/IdentityToken.h"
#include "records/RecordStore.h"
#include "store/TempFolder.h"

namespace {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Stdin comes from /dev/null, so a run that tried to read input would see its end at once instead
// of waiting on the terminal.
CliRun Ratings(const std::string& args) {
    CliRun run;
    run.status = RunCommand((std::filesystem::path(TOLVENA_BINARY_DIR) / "tolvena-cli").string() +
                                " ratings " + args + " < /dev/null",
                            run.out, run.err);
    return run;
}

// gtest builds a new fixture object for each test, so SetUp fills the database again and no test
// sees another's changes.
class RatingsCliTest : public testing::Test {
  protected:
    void SetUp() override {
        // This handle is local to SetUp and is gone before a test starts the program on the same
        // file.
        auto store = OpenRecordStore(Spec());
        // A newly generated token per call makes each name a separate player.
        auto player = [&](const std::string& name) {
            return store->ClaimName(IdentityToken::Hash(IdentityToken::Generate()), name).player;
        };
        const PlayerId ana = player("Ana");
        const PlayerId beto = player("Beto");
        const PlayerId cruz = player("Cruz \"la\" Roja");
        player("Nunca");  // has not played
        // The first player given wins. The round is the same in each match, so only the pairings
        // decide the ranking: Ana wins two, Cruz wins one and loses one, Beto loses two.
        auto match = [&](const char* id, PlayerId a, PlayerId b) {
            MatchRecord m;
            m.id = id;
            m.players = {a, b};
            m.result = MatchResult::FirstWon;
            m.rounds = {{{0, 101}, CloseKind::Knock, 0, "ab"}};
            store->RecordMatch(m);
        };
        match("m1", ana, beto);
        match("m2", ana, cruz);
        match("m3", cruz, beto);
    }
    std::string Spec() const { return "sqlite:" + (folder_ / "records.db").string(); }

    TempFolder folder_;
};

TEST_F(RatingsCliTest, JsonListsThePlayersBestFirst) {
    const CliRun run = Ratings("--database " + Spec() + " --json");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto list = nlohmann::json::parse(run.out);
    ASSERT_TRUE(list.is_array());
    // Four names were claimed, but the one without a match is left out.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["name"], "Ana");
    EXPECT_EQ(list[0]["place"], 1);
    EXPECT_EQ(list[0]["matches"], 2);
    EXPECT_EQ(list[0]["wins"], 2);
    // The quotes in this name must be escaped in the output, or the parse above would have failed.
    EXPECT_EQ(list[1]["name"], "Cruz \"la\" Roja");
    EXPECT_EQ(list[2]["name"], "Beto");
    for (const auto& entry : list) {
        for (const char* key : {"name", "rating", "deviation", "matches"}) {
            EXPECT_TRUE(entry.contains(key)) << key;
        }
        EXPECT_LT(entry["deviation"].get<double>(), 350.0);
    }
    EXPECT_GT(list[0]["rating"].get<double>(), list[1]["rating"].get<double>());
    EXPECT_GT(list[1]["rating"].get<double>(), list[2]["rating"].get<double>());

    // This run also covers the form with an equals sign and another order of options.
    const CliRun top = Ratings("--top 1 --json --database=" + Spec());
    ASSERT_EQ(top.status, 0) << top.err;
    const auto one = nlohmann::json::parse(top.out);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]["name"], "Ana");
}

TEST_F(RatingsCliTest, TableShowsOneLinePerPlayer) {
    const CliRun run = Ratings("--database " + Spec());
    ASSERT_EQ(run.status, 0) << run.err;
    // rfind with position 0 can match only at the start, so the heading must come first.
    EXPECT_EQ(run.out.rfind("place  name", 0), 0u) << run.out;
    // The leading newline and the trailing space pin the whole cell: the place is right-aligned at
    // the start of a row and the name ends there.
    EXPECT_NE(run.out.find("\n    1  Ana "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n    3  Beto "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Nunca"), std::string::npos);
}

TEST_F(RatingsCliTest, AMissingDatabaseIsAnErrorAndNotMade) {
    const std::string missing = (folder_ / "other.db").string();
    const CliRun run = Ratings("--database sqlite:" + missing);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find("no SQLite database at " + missing), std::string::npos) << run.err;
    // SQLite by default creates a file it is asked to open, so the absence of one is checked
    // separately from the error.
    EXPECT_FALSE(std::filesystem::exists(missing));
    // An unsupported kind of database also gives status 1, and the password in its address must
    // not be repeated in the error text.
    const CliRun unknown = Ratings("--database mysql://root:hunter2@db/x");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err.find("hunter2"), std::string::npos) << unknown.err;
}

TEST_F(RatingsCliTest, AnEmptyDatabaseHasNoRatedPlayers) {
    const std::string empty = "sqlite:" + (folder_ / "empty.db").string();
    // Called only for its effect: it creates the database file, without which the program would
    // report a missing one.
    OpenRecordStore(empty);
    CliRun run = Ratings("--database " + empty + " --json");
    ASSERT_EQ(run.status, 0) << run.err;
    // JSON output stays a valid empty array, so a script needs no special case; the sentence is
    // for the table form only.
    EXPECT_EQ(run.out, "[]\n");
    run = Ratings("--database " + empty);
    EXPECT_EQ(run.out, "no rated players yet\n");
}

}  // namespace
