// tolvena-cli sim: plays whole matches between two computer levels through the real match
// controller, headless, and prints the results.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "platform/CommandLine.h"
#include "tools/MatchSimulator.h"

namespace {

// Sets up a MatchSimulator run from the command line and prints its totals as a table or one line
// of JSON. ParseOptions writes directly into the simulator's own Options, then fills in a random
// seed and a job count if none were given, so the printers show the values really used.
// MatchSimulator::Run does all the playing, and PrintJson or PrintTable reads its Result together
// with those Options. Levels and kinds of close are plain indexes into the name tables, whose
// order must therefore agree with the simulator's numbering.
constexpr const char* kUsage =
    "usage: tolvena-cli sim --human-level A --cpu-level B --matches N [--seed S] [--jobs J]\n"
    "                       [--deck 40|48] [--jokers 0|1|2] [--close-limit N] [--six-cards 0|1]\n"
    "                       [--json]\n"
    "\n"
    "Plays N whole matches of the computer at level B against an automatic player at level A\n"
    "in the human's seat, through the real match on the headless engine, and prints matches won\n"
    "by each side, rounds per match, closes by kind and side, rounds won (fewer points in the\n"
    "round; a tie counts for neither) and mean round points by side, and matches per second.\n"
    "Each match is played on a fresh table; the seat that deals its first round alternates.\n"
    "Settings and totals live in memory only; the player's own settings are never read or\n"
    "written.\n"
    "\n"
    "  --human-level A   level of the human's seat: 0-5 or basic, normal, hard, veryhard,\n"
    "                    extreme, maestro\n"
    "  --cpu-level B     level of the computer, as above\n"
    "  --matches N       matches to play (1 to 1000000)\n"
    "  --seed S          seed of every random choice (default: drawn at random and printed);\n"
    "                    the same seed plays the same matches whatever --jobs is\n"
    "  --jobs J          matches played at once, one engine per thread (default: every core)\n"
    "  --deck 40|48      deck size (default 48)\n"
    "  --jokers 0|1|2    no joker, the ace of oros, or two extra jokers (default 2)\n"
    "  --close-limit N   highest deadwood that may knock, 3 to 5 (default 5)\n"
    "  --six-cards 0|1   whether a knock needs six melded cards (default 1)\n"
    "  --json            print one line of JSON instead of the table\n"
    "\n"
    "Exit status: 0 on success, 2 for bad options.\n";

// Indexed by level, in step with kLevelKeys: the first is what the table prints, the second what
// the user may type. Both need kLevelCount entries.
constexpr const char* kLevelNames[] = {"Basic",     "Normal",  "Hard",
                                       "Very hard", "Extreme", "Maestro"};
constexpr const char* kLevelKeys[] = {"basic", "normal", "hard", "veryhard", "extreme", "maestro"};
constexpr int kLevelCount = 6;
// Indexed by the second index of Result::closes. These are the JSON keys; kCloseLabels holds the
// table's wording in the same order.
constexpr const char* kCloseNames[] = {"knock", "menosdiez", "runcolor"};
constexpr const char* kCloseLabels[] = {"knock", "-10", "Tolvena"};

// True only if the whole text is one number that fits T. On trailing characters it returns false
// with the leading number already in `value`; on overflow `value` is untouched.
template <class T>
bool ParseNumber(std::string_view text, T& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end;
}

// Tries a number first, then the names without regard to case. "Hard" is lowered to "hard",
// matches kLevelKeys[2] and gives 2. "7" is a number out of range and fails at once, without
// reaching the names. The table's own "Very hard" is not accepted, since the key has no space.
// `level` may have been overwritten even when the result is false.
bool ParseLevel(std::string_view text, int& level) {
    if (ParseNumber(text, level)) {
        return level >= 0 && level < kLevelCount;
    }
    std::string lower(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (int i = 0; i < kLevelCount; ++i) {
        if (lower == kLevelKeys[i]) {
            level = i;
            return true;
        }
    }
    return false;
}

struct Parsed {
    MatchSimulator::Options options;
    bool json = false;
};

CommandLine::Outcome ParseOptions(int argc, char** argv, CommandLine& line, Parsed& out) {
    // Flags and not special values tell whether an option was given, since 0 is a seed the user
    // may ask for. The callbacks point to these locals, so Parse must run within this function.
    bool human = false, cpu = false, matches = false, seed = false, jobs = false;
    MatchSimulator::Options& o = out.options;
    // `name`'s value goes through `parse`, which says whether it is good; `given` notes it.
    auto add = [&line](const char* name, const char* what, auto parse, bool* given = nullptr) {
        // Captures by copy, as add's parameters no longer exist when Parse calls this. `what`
        // describes the accepted values for the message: "--jobs 2000" gives "bad value '2000' for
        // --jobs (1 to 1024)".
        line.AddValue(name, [=](const std::string& value) -> std::string {
            if (!parse(value)) {
                return "bad value '" + value + "' for " + name + " (" + what + ")";
            }
            if (given != nullptr) {
                *given = true;
            }
            return "";
        });
    };
    // ParseNumber, then a range check.
    auto within = [](auto& value, long lo, long hi) {
        // Stores through the reference before the range is checked, so a refused number stays in
        // the field. `value` is generic so that fields of different number types can share this
        // check.
        return [&value, lo, hi](const std::string& text) {
            return ParseNumber(text, value) && value >= lo && value <= hi;
        };
    };
    const char* levels = "0-5 or basic, normal, hard, veryhard, extreme, maestro";
    add(
        "--human-level", levels, [&o](const std::string& v) { return ParseLevel(v, o.humanLevel); },
        &human);
    add(
        "--cpu-level", levels, [&o](const std::string& v) { return ParseLevel(v, o.cpuLevel); },
        &cpu);
    add("--matches", "1 to 1000000", within(o.matches, 1, 1000000), &matches);
    add(
        "--seed", "a non-negative integer",
        [&o](const std::string& v) { return ParseNumber(v, o.seed); }, &seed);
    add("--jobs", "1 to 1024", within(o.jobs, 1, 1024), &jobs);
    // Spelled out because only two values are valid; a range from 40 to 48 would let 44 through.
    add("--deck", "40 or 48", [&o](const std::string& v) {
        return ParseNumber(v, o.deckSize) && (o.deckSize == 40 || o.deckSize == 48);
    });
    add("--jokers", "0, 1 or 2", within(o.typeJoker, 0, 2));
    add("--close-limit", "3 to 5", within(o.closeLimit, 3, 5));
    add("--six-cards", "0 or 1", within(o.sixCards, 0, 1));
    line.AddFlag("--json", [&out] { out.json = true; });

    const CommandLine::Outcome outcome = line.Parse({argv + 1, argv + argc});
    // Leaves early on help or an error, so that the defaults below are worked out only for a run.
    if (outcome != CommandLine::Outcome::Run) {
        return outcome;
    }
    if (!human || !cpu || !matches) {
        return line.Fail("--human-level, --cpu-level and --matches are required");
    }
    if (!seed) {
        // Two draws make one 64-bit seed: the first fills the upper 32 bits and the second the
        // lower. The cast must come before the shift, as shifting a 32-bit value by 32 is
        // undefined. Both printers show the seed, so a run with a random one can be repeated.
        o.seed =
            (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
    }
    if (!jobs) {
        // hardware_concurrency may return 0 when the number is not known; max turns that into one
        // job.
        o.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    }
    return outcome;
}

void PrintJson(const MatchSimulator::Options& o, const MatchSimulator::Result& r) {
    // Ordered, so the keys come out in the order they are set here.
    nlohmann::ordered_json j;
    j["humanLevel"] = o.humanLevel;
    j["cpuLevel"] = o.cpuLevel;
    j["deck"] = o.deckSize;
    j["jokers"] = o.typeJoker;
    j["closeLimit"] = o.closeLimit;
    j["sixCards"] = o.sixCards;
    j["seed"] = o.seed;
    j["jobs"] = o.jobs;
    j["matches"] = r.matches;
    j["humanWins"] = r.wins[MatchSimulator::Human];
    j["cpuWins"] = r.wins[MatchSimulator::Cpu];
    j["abandoned"] = r.abandoned;
    j["rounds"] = r.rounds;
    j["roundsPerMatch"] = {
        {"mean", r.RoundsPerMatch()}, {"min", r.minRounds}, {"max", r.maxRounds}};
    nlohmann::ordered_json closes;
    for (int side = 0; side < 2; ++side) {
        // Made anew for each side, so one side's counts cannot carry over to the other.
        nlohmann::ordered_json kinds;
        for (int k = 0; k < 3; ++k) {
            kinds[kCloseNames[k]] =
                r.closes[static_cast<std::size_t>(side)][static_cast<std::size_t>(k)];
        }
        // Compares with the simulator's constant instead of assuming that side 0 is the human, so
        // the key fits the counts whichever index Human has.
        closes[side == MatchSimulator::Human ? "human" : "cpu"] = kinds;
    }
    j["closes"] = closes;
    j["frames"] = r.frames;
    j["seconds"] = r.seconds;
    j["matchesPerSecond"] = r.MatchesPerSecond();
    j["roundsWon"] = {{"human", r.roundsWon[MatchSimulator::Human]},
                      {"cpu", r.roundsWon[MatchSimulator::Cpu]}};
    j["meanRoundPoints"] = {{"human", r.MeanRoundPoints(MatchSimulator::Human)},
                            {"cpu", r.MeanRoundPoints(MatchSimulator::Cpu)}};
    // Plain dump throws on invalid UTF-8, which cannot occur here: the texts are the fixed keys
    // above and all else is numbers.
    std::printf("%s\n", j.dump().c_str());
}

void PrintTable(const MatchSimulator::Options& o, const MatchSimulator::Result& r) {
    // Indexes kLevelNames without a check and so relies on ParseLevel having limited both levels
    // to 0 to 5.
    std::printf(
        "%s (human's seat) against %s (computer): %d cards, jokers %d, close limit %d, "
        "six cards %d\n",
        kLevelNames[o.humanLevel], kLevelNames[o.cpuLevel], o.deckSize, o.typeJoker, o.closeLimit,
        o.sixCards);
    // The cast matches %llu on platforms where the 64-bit type is unsigned long.
    std::printf("seed %llu, %d job%s\n\n", static_cast<unsigned long long>(o.seed), o.jobs,
                o.jobs == 1 ? "" : "s");
    std::printf("%-22s %10s %10s\n", "", "human", "computer");
    std::printf("%-22s %10d %10d\n", "matches won", r.wins[MatchSimulator::Human],
                r.wins[MatchSimulator::Cpu]);
    for (int k = 0; k < 3; ++k) {
        // The label is built first so that the prefix and name are padded together to 22 columns,
        // in line with the other rows.
        std::string label = std::string("closes: ") + kCloseLabels[k];
        std::printf("%-22s %10ld %10ld\n", label.c_str(),
                    r.closes[MatchSimulator::Human][static_cast<std::size_t>(k)],
                    r.closes[MatchSimulator::Cpu][static_cast<std::size_t>(k)]);
    }
    std::printf("%-22s %10ld %10ld\n", "rounds won", r.roundsWon[MatchSimulator::Human],
                r.roundsWon[MatchSimulator::Cpu]);
    std::printf("%-22s %10.2f %10.2f\n", "mean round points",
                r.MeanRoundPoints(MatchSimulator::Human), r.MeanRoundPoints(MatchSimulator::Cpu));
    // The fixed labels from here on are padded by hand to 23 characters, the 22 of the rows above
    // plus the blank after them, so the numbers stay under the "human" column.
    std::printf("\nmatches played         %10d\n", r.matches);
    // Shown only when it happened, together with the frame limit that the matches ran into; the
    // JSON has its count in each case.
    if (r.abandoned > 0) {
        std::printf("matches abandoned      %10d  (still running after %ld frames)\n", r.abandoned,
                    o.maxFramesPerMatch);
    }
    std::printf("rounds per match       %10.2f  (min %d, max %d)\n", r.RoundsPerMatch(),
                r.minRounds, r.maxRounds);
    std::printf("matches per second     %10.1f  (%.2f s)\n", r.MatchesPerSecond(), r.seconds);
}

}  // namespace

int RunSimCommand(int argc, char** argv) {
    Parsed parsed;
    CommandLine line("tolvena-cli sim");
    if (auto status = line.Finish(ParseOptions(argc, argv, line, parsed), kUsage)) {
        return *status;
    }
    // Run gets options that are already complete, seed and jobs included; the same object goes to
    // the printer afterwards.
    const MatchSimulator::Result result = MatchSimulator::Run(parsed.options);
    if (parsed.json) {
        PrintJson(parsed.options, result);
    } else {
        PrintTable(parsed.options, result);
    }
    // Abandoned matches do not affect the status; a script has to look at the printed count.
    return 0;
}
