// The command lines of every program, run as the real programs: the forms each accepts, the
// exit status and first line of every kind of mistake, and --help and --version.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TolvenaVersion.h"
#include "install/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

// What one finished program left behind. The status starts at -1, which matches neither the 0 nor
// the 2 that the tests expect.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;

    // Without a newline find returns npos, and substr then yields the whole text, so empty output
    // gives an empty line.
    std::string FirstErrorLine() const { return err.substr(0, err.find('\n')); }
};

// Runs `program args` (args shell-quoted where needed) off-screen, with an empty stdin.
ProgramRun RunProgram(const std::string& program, const std::string& args) {
    ProgramRun run;
    // The line goes through a shell, which is why rows write '' for an empty argument and quote
    // values with spaces. The dummy drivers need no screen or sound device, and the empty stdin
    // ends at once for commands that read it.
    run.status = RunCommand("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                                (fs::path(TOLVENA_BINARY_DIR) / program).string() + " " + args +
                                " < /dev/null",
                            run.out, run.err);
    return run;
}

// The strings are borrowed. Text built for a single call must live until that call returns, which
// a temporary inside the call expression does.
struct BadLine {
    const char* program;  // the binary, with the command for tolvena-cli
    const char* args;
    const char* message;  // the first line of stderr begins "<program>: <message>"
};

// Splits "tolvena-cli sim" into the binary and the arguments that select the command.
ProgramRun RunLine(std::string_view program, const std::string& args) {
    // The first space separates the two parts: "tolvena-cli sim" with "--jobs 1025" runs
    // tolvena-cli with "sim --jobs 1025". A name without a space runs as it stands.
    const std::size_t space = program.find(' ');
    if (space == std::string_view::npos) {
        return RunProgram(std::string(program), args);
    }
    return RunProgram(std::string(program.substr(0, space)),
                      std::string(program.substr(space + 1)) + " " + args);
}

// Runs one bad line and checks the whole contract for usage errors: status 2, nothing on stdout,
// and a single line on stderr that starts with the program and message and ends with the help
// hint. The checks are not fatal, so the remaining rows of a table still run after a failure.
void ExpectUsageError(const BadLine& c) {
    const ProgramRun run = RunLine(c.program, c.args);
    const std::string want = std::string(c.program) + ": " + c.message;
    // A failure is reported at this place in the helper and not at the table row, so program and
    // arguments are printed to identify the row.
    EXPECT_EQ(run.status, 2) << c.program << " " << c.args << "\n" << run.err;
    EXPECT_TRUE(run.out.empty()) << c.program << " " << c.args << "\n" << run.out;
    // Only as much of the line as the expected text is long is compared, so a row may give just
    // the beginning of a message, as "bad value 'x' for --close-limit" does.
    EXPECT_EQ(run.FirstErrorLine().substr(0, want.size()), want) << c.program << " " << c.args;
    // One line, ending in the same hint everywhere.
    const std::string hint = std::string(" (try '") + c.program + " --help')\n";
    EXPECT_TRUE(run.err.ends_with(hint)) << run.err;
    // The first newline must also be the last character, which proves that there is one line. With
    // empty text both sides would be the largest size_t and compare equal, so the check for the
    // hint above is the one that catches missing output.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
}

TEST(CommandLineContract, GameRejectsBadLines) {
    // An option at the end of the line lacks a value, while "--scene=" has an empty one, and the
    // two get different messages. The rows for --deck 52 and --jokers 3 include --deck-preview so
    // that the value is the only mistake. "--deck 40" alone has a good value and fails because
    // --deck-preview is absent.
    const BadLine cases[] = {
        {"tolvena", "--bogus", "unknown option '--bogus'"},
        {"tolvena", "-x", "unknown option '-x'"},
        {"tolvena", "stray", "unexpected argument 'stray'"},
        {"tolvena", "--scene", "--scene needs a value"},
        {"tolvena", "--scene=", "--scene needs a scene name"},
        {"tolvena", "--data-dir=", "--data-dir needs a folder"},
        {"tolvena", "--screenshot ''", "--screenshot needs a file name"},
        {"tolvena", "--fullscreen=yes", "--fullscreen takes no value"},
        {"tolvena", "--windowed 10x10",
         "--windowed wants WIDTHxHEIGHT between 200 and 16384, e.g. 1136x640, not '10x10'"},
        {"tolvena", "--frames=0", "--frames wants a whole number from 1 to 1000000, not '0'"},
        {"tolvena", "--deck-preview --deck 52", "--deck wants 40 or 48, not '52'"},
        {"tolvena", "--deck-preview --jokers 3", "--jokers wants 0, 1 or 2, not '3'"},
        {"tolvena", "--lang fr", "--lang wants es or en, not 'fr'"},
        {"tolvena", "--server host:0", "--server wants a port from 1 to 65535 after the colon"},
        {"tolvena", "--server 'a b'", "--server wants HOST or HOST:PORT"},
        {"tolvena", "--tap 5", "--tap wants FRAME:X,Y"},
        {"tolvena", "--deck 40", "--deck and --jokers choose the deck of --deck-preview"},
        {"tolvena", "--fullscreen --windowed 800x600",
         "--windowed and --fullscreen exclude each other"},
    };
    for (const BadLine& c : cases) {
        ExpectUsageError(c);
    }
}

TEST(CommandLineContract, ServerRejectsBadLines) {
    // Several numbers lie just outside their range: 9 for a minimum of 10, 20001 for a maximum of
    // 20000, 1 for a minimum of 2. In the last row each option is fine alone and only the pair is
    // refused.
    const BadLine cases[] = {
        {"tolvena-server", "--nonsense", "unknown option '--nonsense'"},
        {"tolvena-server", "extra", "unexpected argument 'extra'"},
        {"tolvena-server", "--port", "--port needs a value"},
        {"tolvena-server", "--bind localhost", "--bind must be an IPv4 address such as 0.0.0.0"},
        {"tolvena-server", "--port=0", "--port must be a number from 1 to 65535"},
        {"tolvena-server", "--key ''", "--key must not be empty"},
        {"tolvena-server", "--key=", "--key must not be empty"},
        {"tolvena-server", "--max-peers 1", "--max-peers must be a number from 2 to 4095"},
        {"tolvena-server", "--peers-per-address 0",
         "--peers-per-address must be a number from 1 to 4095"},
        {"tolvena-server", "--turn-seconds 9", "--turn-seconds must be a number from 10 to 600"},
        {"tolvena-server", "--batch-us 20001", "--batch-us must be a number from 0 to 20000"},
        {"tolvena-server", "--stats-seconds -1",
         "--stats-seconds must be a number from 0 to 86400"},
        {"tolvena-server", "--log-level loud",
         "--log-level must be debug, info, warning, error or off"},
        {"tolvena-server", "--seed x", "--seed must be a non-negative number"},
        {"tolvena-server", "--key a --config b", "give either --key or --config, not both"},
    };
    for (const BadLine& c : cases) {
        ExpectUsageError(c);
    }
    // A mistyped flag's value may be a secret: it is not echoed.
    const ProgramRun run = RunProgram("tolvena-server", "--kye=secreto");
    EXPECT_EQ(run.status, 2);
    // The whole of stderr is searched, not only its first line.
    EXPECT_EQ(run.err.find("secreto"), std::string::npos) << run.err;
}

TEST(CommandLineContract, LoadTestRejectsBadLines) {
    // The expected messages name the option without its value. Both spellings of --clients must
    // fail alike, and 300-200 is refused because its lower end is above its upper end.
    const BadLine cases[] = {
        {"tolvena-loadtest", "--bogus 1", "unknown option '--bogus'"},
        {"tolvena-loadtest", "--clients", "--clients needs a value"},
        {"tolvena-loadtest", "--clients 1", "bad value for --clients"},
        {"tolvena-loadtest", "--clients=1", "bad value for --clients"},
        {"tolvena-loadtest", "--flood=1", "--flood takes no value"},
        {"tolvena-loadtest", "--port 0", "bad value for --port"},
        {"tolvena-loadtest", "--seconds 3601", "bad value for --seconds"},
        {"tolvena-loadtest", "--warmup-seconds 0", "bad value for --warmup-seconds"},
        {"tolvena-loadtest", "--pace-ms 300-200", "bad value for --pace-ms"},
        {"tolvena-loadtest", "--connect-rate 0", "bad value for --connect-rate"},
        {"tolvena-loadtest", "--rate x", "bad value for --rate"},
        {"tolvena-loadtest", "--server-pid 0", "bad value for --server-pid"},
        {"tolvena-loadtest", "--spawn x --server-pid 5",
         "--spawn and --server-pid exclude each other"},
    };
    for (const BadLine& c : cases) {
        ExpectUsageError(c);
    }
}

TEST(CommandLineContract, CliCommandsRejectBadLines) {
    // These are the three options that sim requires, all with good values. Put in front of a bad
    // option, they leave that option as the only possible complaint.
    const char* sim = "--human-level 4 --cpu-level 4 --matches 1";
    // Ends in a space so that further options can be appended directly.
    const std::string simLine = std::string(sim) + " ";
    // Values are judged as they are read, before the check for required options: "sim --matches 0"
    // complains about the 0 although both levels are missing. The same option can have different
    // limits in two commands, as --close-limit takes 0 or more in eval but 3 to 5 in sim. An
    // unknown command is reported by tolvena-cli itself, so its row has no command in the program
    // name.
    const BadLine cases[] = {
        {"tolvena-cli", "shuffle", "unknown command 'shuffle'"},
        {"tolvena-cli eval", "--frobnicate 1O", "unknown option '--frobnicate'"},
        {"tolvena-cli eval", "-x 1O", "unknown option '-x'"},
        {"tolvena-cli eval", "1O --deck", "--deck needs a value"},
        {"tolvena-cli eval", "--deck=52 1O", "bad value '52' for --deck (40 or 48)"},
        {"tolvena-cli eval", "--jokers 3 1O", "bad value '3' for --jokers (0, 1 or 2)"},
        {"tolvena-cli eval", "--close-limit -1 1O", "bad value '-1' for --close-limit (0 or more)"},
        {"tolvena-cli eval", "--close-limit x 1O", "bad value 'x' for --close-limit"},
        {"tolvena-cli eval", "--six-cards 2 1O", "bad value '2' for --six-cards (0 or 1)"},
        {"tolvena-cli eval", "--batch=1", "--batch takes no value"},
        {"tolvena-cli eval", "", "no cards given"},
        {"tolvena-cli eval", "--batch 1O",
         "give the hands either as ids or with --batch, not both"},
        {"tolvena-cli cpu", "--bogus", "unknown option '--bogus'"},
        {"tolvena-cli cpu", "script.json", "unexpected argument 'script.json'"},
        {"tolvena-cli sim", "", "--human-level, --cpu-level and --matches are required"},
        {"tolvena-cli sim", "--bogus 1", "unknown option '--bogus'"},
        {"tolvena-cli sim", "--matches", "--matches needs a value"},
        {"tolvena-cli sim", "--human-level 9",
         "bad value '9' for --human-level (0-5 or basic, normal, hard, veryhard, extreme, "
         "maestro)"},
        {"tolvena-cli sim", "--cpu-level expert",
         "bad value 'expert' for --cpu-level (0-5 or basic, normal, hard, veryhard, extreme, "
         "maestro)"},
        {"tolvena-cli sim", "--matches 0", "bad value '0' for --matches (1 to 1000000)"},
        {"tolvena-cli sim", "--matches=0", "bad value '0' for --matches (1 to 1000000)"},
        {"tolvena-cli sim", "--json=1", "--json takes no value"},
        {"tolvena-cli sim", "--seed -3", "bad value '-3' for --seed (a non-negative integer)"},
        {"tolvena-cli sim", "--jobs 1025", "bad value '1025' for --jobs (1 to 1024)"},
        {"tolvena-cli sim", "--deck 44", "bad value '44' for --deck (40 or 48)"},
        {"tolvena-cli sim", "--jokers 3", "bad value '3' for --jokers (0, 1 or 2)"},
        {"tolvena-cli sim", "--close-limit 2", "bad value '2' for --close-limit (3 to 5)"},
        {"tolvena-cli sim", "--six-cards 2", "bad value '2' for --six-cards (0 or 1)"},
        {"tolvena-cli bot", "", "--server, --port, --count and --matches are required"},
        {"tolvena-cli bot", "--colour red", "unknown option '--colour'"},
        {"tolvena-cli bot", "--port", "--port needs a value"},
        {"tolvena-cli bot", "--server ''", "bad value '' for --server"},
        {"tolvena-cli bot", "--port 70000", "bad value '70000' for --port"},
        {"tolvena-cli bot", "--port=70000", "bad value '70000' for --port"},
        {"tolvena-cli bot", "--count 501", "bad value '501' for --count"},
        {"tolvena-cli bot", "--matches 0", "bad value '0' for --matches"},
        {"tolvena-cli bot", "--level 9", "bad value '9' for --level"},
        {"tolvena-cli bot", "--seed -1", "bad value '-1' for --seed"},
        {"tolvena-cli bot", "--protocol 3", "bad value '3' for --protocol"},
        {"tolvena-cli bot", "--protocol 0", "bad value '0' for --protocol"},
        {"tolvena-cli bot", "--think-ms -5", "bad value '-5' for --think-ms"},
        {"tolvena-cli bot", "--drop-after 0", "bad value '0' for --drop-after"},
        {"tolvena-cli bot", "--drop-after x", "bad value 'x' for --drop-after"},
        {"tolvena-cli bot", "--record ''", "bad value '' for --record"},
        {"tolvena-cli bot", "--data-dir ''", "bad value '' for --data-dir"},
        {"tolvena-cli bot", "--identity ''", "bad value '' for --identity"},
        {"tolvena-cli bot", "--identity", "--identity needs a value"},
        {"tolvena-cli ratings", "", "--database is required"},
        {"tolvena-cli ratings", "--top 5", "--database is required"},
        {"tolvena-cli ratings", "--database", "--database needs a value"},
        {"tolvena-cli ratings", "--database=", "bad value '' for --database"},
        {"tolvena-cli ratings", "--database sqlite:x --top 0",
         "bad value '0' for --top (1 to 1000)"},
        {"tolvena-cli ratings", "--database sqlite:x --top 1001",
         "bad value '1001' for --top (1 to 1000)"},
        {"tolvena-cli ratings", "--database sqlite:x --top ten", "bad value 'ten' for --top"},
        {"tolvena-cli ratings", "--json=1", "--json takes no value"},
        {"tolvena-cli ratings", "--rank 3", "unknown option '--rank'"},
    };
    for (const BadLine& c : cases) {
        ExpectUsageError(c);
    }
    // Without a command: the list of commands, as an error.
    const ProgramRun bare = RunProgram("tolvena-cli", "");
    EXPECT_EQ(bare.status, 2);
    EXPECT_TRUE(bare.out.empty());
    // Searching backwards from position 0 can match only at the start, so this tests that the text
    // begins with the usage line.
    EXPECT_EQ(bare.err.rfind("usage: tolvena-cli <command>", 0), 0u) << bare.err;
    // The first bad value is named even after good options.
    ExpectUsageError({"tolvena-cli sim", (simLine + "--jokers 7").c_str(),
                      "bad value '7' for --jokers (0, 1 or 2)"});
}

TEST(CommandLineContract, HelpAndVersionExitWithZero) {
    // Here the command is part of the arguments, so RunProgram is called directly. Each text may
    // stand anywhere in the output, and where it describes an option it covers that option's line
    // in the usage text.
    const struct {
        const char* program;
        const char* args;
        const char* shows;  // a line of the usage text
    } helps[] = {
        {"tolvena", "--help", "  --deck-preview        show every face of a deck"},
        {"tolvena", "-h", "Usage: tolvena [options]"},
        {"tolvena-server", "--help", "  --turn-seconds N     time limit of a turn, 10-600"},
        {"tolvena-server", "-h", "Usage: tolvena-server [options]"},
        {"tolvena-loadtest", "--help", "  --pace-ms MIN-MAX   each bot waits"},
        {"tolvena-loadtest", "-h", "Usage: tolvena-loadtest"},
        {"tolvena-cli", "--help", "  sim      play whole matches between computer levels"},
        {"tolvena-cli", "help", "usage: tolvena-cli <command>"},
        {"tolvena-cli", "-h", "usage: tolvena-cli <command>"},
        {"tolvena-cli", "eval --help", "  --close-limit N     highest deadwood that may knock"},
        {"tolvena-cli", "eval -h", "usage: tolvena-cli eval"},
        {"tolvena-cli", "cpu --help", "usage: tolvena-cli cpu < script.json"},
        {"tolvena-cli", "sim --help", "  --jobs J          matches played at once"},
        {"tolvena-cli", "sim -h", "usage: tolvena-cli sim"},
        {"tolvena-cli", "bot --help", "  --count N       players to start (1 to 500)"},
        {"tolvena-cli", "bot -h", "usage: tolvena-cli bot"},
        {"tolvena-cli", "ratings --help", "  --top N           players to show, 1 to 1000"},
        {"tolvena-cli", "ratings -h", "usage: tolvena-cli ratings"},
    };
    for (const auto& h : helps) {
        const ProgramRun run = RunProgram(h.program, h.args);
        EXPECT_EQ(run.status, 0) << h.program << " " << h.args << "\n" << run.err;
        EXPECT_NE(run.out.find(h.shows), std::string::npos) << h.program << " " << h.args;
        // Requested help goes to stdout with status 0. The usage text that tolvena-cli prints when
        // it gets no command goes to stderr with status 2.
        EXPECT_TRUE(run.err.empty()) << h.program << " " << h.args << "\n" << run.err;
    }
    // --help and --version end the run before the checks of option pairs.
    EXPECT_EQ(RunProgram("tolvena", "--deck 40 --help").status, 0);
    // The same pair without --version is a usage error in GameRejectsBadLines.
    EXPECT_EQ(RunProgram("tolvena", "--fullscreen --windowed 800x600 --version").status, 0);
    EXPECT_EQ(RunProgram("tolvena-server", "--key a --config b --help").status, 0);
    for (const char* program : {"tolvena", "tolvena-server", "tolvena-loadtest", "tolvena-cli"}) {
        const ProgramRun run = RunProgram(program, "--version");
        EXPECT_EQ(run.status, 0) << program;
        // The output must match exactly: name, space, version and one newline, with nothing before
        // or after.
        EXPECT_EQ(run.out, std::string(program) + " " + TOLVENA_VERSION + "\n");
    }
}

// Good values reach the check that comes after every value is read: each was accepted.
TEST(CommandLineContract, GoodValuesReachTheFinalChecks) {
    // Each call here leaves one mistake that is found last. In this one --matches is missing, so
    // reaching that message shows that a count of 500, level 0 and the largest 64-bit seed were
    // accepted. The config path names no real file, and the missing option is still what gets
    // reported.
    ExpectUsageError(
        {"tolvena-cli bot",
         "--server 127.0.0.1 --port 15500 --count 500 --level 0 --seed 18446744073709551615 "
         "--config /nonexistent.json",
         "--server, --port, --count and --matches are required"});
    // Here --port is the missing one, while a host name, 10000 matches and an identity path pass.
    ExpectUsageError({"tolvena-cli bot",
                      "--server host.example --count 1 --matches 10000 --level 4 "
                      "--identity /nonexistent/identities",
                      "--server, --port, --count and --matches are required"});
    // Nearly every option stands at a limit, such as 3600 seconds, where 3601 is refused in
    // LoadTestRejectsBadLines. Only the pair of --spawn and --server-pid remains to be rejected.
    ExpectUsageError({"tolvena-loadtest",
                      "--spawn x --server 127.0.0.2 --port 1 --key k --clients 4000 --seconds 3600 "
                      "--warmup-seconds 600 --pace-ms 0-60000 --connect-rate 100000 --rate 1000000 "
                      "--flood --server-pid 5",
                      "--spawn and --server-pid exclude each other"});
    // A single number is a valid pace too, not only a range.
    ExpectUsageError({"tolvena-loadtest", "--spawn x --pace-ms 500 --server-pid 1073741824",
                      "--spawn and --server-pid exclude each other"});
    // Only --matches is absent. "Extreme" with a capital shows that level names are accepted
    // regardless of that difference in case, and 1024 jobs is the highest count allowed.
    ExpectUsageError({"tolvena-cli sim",
                      "--human-level Extreme --cpu-level veryhard --seed 0 "
                      "--jobs 1024 --deck 40 --jokers 0 --close-limit 3 --six-cards 0 --json",
                      "--human-level, --cpu-level and --matches are required"});
}

TEST(CommandLineContract, SimEchoesItsDefaultsAndValues) {
    // Level names and numbers can be mixed in one line: basic is the name of level 0. Deck,
    // jokers, limits and jobs are left out so that the output shows their defaults.
    ProgramRun run =
        RunProgram("tolvena-cli", "sim --human-level basic --cpu-level 0 --matches 1 --json");
    // A failed run must stop the test here, because parse throws on text that is not JSON.
    ASSERT_EQ(run.status, 0) << run.err;
    nlohmann::json j = nlohmann::json::parse(run.out);
    EXPECT_EQ(j["deck"], 48);
    EXPECT_EQ(j["jokers"], 2);
    EXPECT_EQ(j["closeLimit"], 5);
    EXPECT_EQ(j["sixCards"], 1);
    // Only a lower bound is checked for the default number of jobs, while the run below asks for 3
    // and expects exactly that.
    EXPECT_GE(j["jobs"].get<int>(), 1);

    // A repeated option: the last one counts.
    run = RunProgram("tolvena-cli",
                     "sim --human-level 1 --cpu-level 2 --matches 1 --seed 7 --jobs 3 --deck 40 "
                     "--jokers 1 --close-limit 4 --six-cards 0 --deck 48 --json");
    ASSERT_EQ(run.status, 0) << run.err;
    j = nlohmann::json::parse(run.out);
    // Levels given as numbers come back as numbers in the JSON.
    EXPECT_EQ(j["humanLevel"], 1);
    EXPECT_EQ(j["cpuLevel"], 2);
    EXPECT_EQ(j["seed"], 7);
    EXPECT_EQ(j["jobs"], 3);
    EXPECT_EQ(j["deck"], 48);
    EXPECT_EQ(j["jokers"], 1);
    EXPECT_EQ(j["closeLimit"], 4);
    EXPECT_EQ(j["sixCards"], 0);
}

// Runs the same three cards and settings twice, once with spaces and once with equal signs, and
// with the ids spread differently among the options. The ids keep their order, so both outputs
// must be identical.
TEST(CommandLineContract, EvalTakesBothSpellingsAndIdsAnywhere) {
    const ProgramRun spaced =
        RunProgram("tolvena-cli", "eval --deck 40 --jokers 0 8O 9O --close-limit 3 10O");
    const ProgramRun joined =
        RunProgram("tolvena-cli", "eval 8O --deck=40 9O --jokers=0 10O --close-limit=3");
    ASSERT_EQ(spaced.status, 0) << spaced.err;
    EXPECT_EQ(spaced.out, joined.out);
    // The joined form sets the deck: 11O is in the 48-card deck only.
    EXPECT_EQ(RunProgram("tolvena-cli", "eval --jokers=0 11O").status, 0);
    EXPECT_EQ(RunProgram("tolvena-cli", "eval --deck=40 --jokers=0 11O").status, 2);
}

}  // namespace
