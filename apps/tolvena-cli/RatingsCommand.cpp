// tolvena-cli ratings: the leaderboard of a server's record database.
#include <charconv>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "platform/CommandLine.h"
#include "records/RecordStore.h"

namespace {

// Reads the leaderboard from a record store and prints it as a table or as JSON. ParseOptions
// fills a Parsed through callbacks, RunRatingsCommand opens the store and fetches at most the
// asked number of entries, and one of the two printers writes them. The list is fetched before
// anything is printed, so a store that cannot be opened or read leaves standard output empty and
// puts its message on stderr.
constexpr const char* kUsage =
    "usage: tolvena-cli ratings --database sqlite:PATH|postgresql://... [--top N] [--json]\n"
    "\n"
    "Prints the leaderboard of a game server's records: the best rated players who have played,\n"
    "best first, with their place (equal ratings share one), Glicko-2 rating and deviation,\n"
    "matches played and won.\n"
    "\n"
    "  --database SPEC   the server's database: sqlite:PATH (the file must exist) or a\n"
    "                    PostgreSQL connection string postgresql://... or postgres://...\n"
    "  --top N           players to show, 1 to 1000 (default 20)\n"
    "  --json            print a JSON list of objects (place, name, rating, deviation,\n"
    "                    volatility, matches, wins) instead of the table\n"
    "\n"
    "Exit status: 0 on success, 1 when the database cannot be opened or read, 2 for bad\n"
    "options.\n";

struct Parsed {
    std::string database;
    int top = 20;
    bool json = false;
};

CommandLine::Outcome ParseOptions(int argc, char** argv, CommandLine& line, Parsed& out) {
    line.AddValue("--database", [&out](const std::string& value) -> std::string {
        // Refusing an empty value here lets ParseOptions use an empty `database` as the sign that
        // the option was not given.
        if (value.empty()) {
            return "bad value '' for --database";
        }
        out.database = value;
        return "";
    });
    line.AddValue("--top", [&out](const std::string& value) -> std::string {
        const char* end = value.data() + value.size();
        // Parses straight into out.top, so a refused number such as 5000 is still stored there;
        // the field counts only if parsing succeeds. "20x" is refused because ptr stops at the x,
        // short of `end`.
        const auto [ptr, ec] = std::from_chars(value.data(), end, out.top);
        if (value.empty() || ec != std::errc() || ptr != end || out.top < 1 || out.top > 1000) {
            return "bad value '" + value + "' for --top (1 to 1000)";
        }
        return "";
    });
    line.AddFlag("--json", [&out] { out.json = true; });
    const CommandLine::Outcome outcome = line.Parse({argv + 1, argv + argc});
    // Applies only to a command that would go on to run, so asking for help does not require a
    // database.
    if (outcome == CommandLine::Outcome::Run && out.database.empty()) {
        return line.Fail("--database is required");
    }
    return outcome;
}

void PrintJson(const std::vector<LeaderboardEntry>& board) {
    // Starting from array() makes an empty board print as [], where a value left null would print
    // as null. The ordered type keeps the keys in the order they are set below.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const LeaderboardEntry& entry : board) {
        nlohmann::ordered_json j;
        j["place"] = entry.place;
        j["name"] = entry.player.name;
        j["rating"] = entry.player.rating.rating;
        j["deviation"] = entry.player.rating.deviation;
        j["volatility"] = entry.player.rating.volatility;
        j["matches"] = entry.player.matches;
        j["wins"] = entry.player.wins;
        list.push_back(std::move(j));
    }
    // Names are the players' own text: invalid UTF-8 is replaced, not a failure.
    std::printf("%s\n",
                list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

void PrintTable(const std::vector<LeaderboardEntry>& board) {
    // An empty board gets a sentence in place of a bare heading; the command still returns 0.
    if (board.empty()) {
        std::printf("no rated players yet\n");
        return;
    }
    std::printf("%5s  %-24s %8s %10s %8s %8s\n", "place", "name", "rating", "deviation", "matches",
                "wins");
    for (const LeaderboardEntry& entry : board) {
        // The widths repeat those of the heading and must change with them. They are minimums: a
        // name longer than 24 bytes is printed whole and pushes its row to the right. printf
        // counts bytes, so names with multi-byte characters are padded less than they appear to
        // need.
        std::printf("%5d  %-24s %8.1f %10.1f %8d %8d\n", entry.place, entry.player.name.c_str(),
                    entry.player.rating.rating, entry.player.rating.deviation, entry.player.matches,
                    entry.player.wins);
    }
}

}  // namespace

int RunRatingsCommand(int argc, char** argv) {
    Parsed parsed;
    CommandLine line("tolvena-cli ratings");
    if (auto status = line.Finish(ParseOptions(argc, argv, line, parsed), kUsage)) {
        return *status;
    }
    try {
        RecordStoreOptions options;
        // This tool only reads, so a mistyped path must not leave a new, empty database behind.
        options.create = false;
        // The opened store is a temporary that is gone at the end of this statement; `auto`
        // without a reference gives `board` its own copy of the list for printing.
        const auto board = OpenRecordStore(parsed.database, options)->Leaderboard(parsed.top);
        if (parsed.json) {
            PrintJson(board);
        } else {
            PrintTable(board);
        }
    } catch (const RecordStoreError& e) {
        // Only RecordStoreError becomes status 1; another kind of exception would leave this
        // function.
        std::fprintf(stderr, "tolvena-cli ratings: %s\n", e.what());
        return 1;
    }
    return 0;
}
