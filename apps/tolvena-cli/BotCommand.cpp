// tolvena-cli bot: headless online players against a game server, for trying and loading it.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Commands.h"
#include "backends/enet/EnetClientEndpoint.h"
#include "platform/CommandLine.h"
#include "platform/DataDirectory.h"
#include "platform/DeploymentConfig.h"
#include "platform/Log.h"
#include "tools/BotRunner.h"

namespace {

// Turns the command line into BotRunner::Options, starts the run and prints what the runner
// counted. ParseOptions registers one callback per option on a CommandLine, and these callbacks
// write straight into a Parsed while the line is parsed. RunBotCommand then loads the deployment
// config for the connection key, copies the options across, makes the record folder if one was
// asked for, and calls Run with a time limit before it reads Result. Bad options or an unusable
// record folder end the command with 2 before a runner exists; after a run the status depends on
// the error count alone.
constexpr const char* kUsage =
    "usage: tolvena-cli bot --server HOST --port P --count N --matches M [--level L] [--seed S]\n"
    "                       [--config FILE] [--protocol 1|2] [--think-ms N] [--drop-after N]\n"
    "                       [--record DIR] [--data-dir DIR] [--identity DIR] [--first-name K]\n"
    "                       [--speed X]\n"
    "\n"
    "Starts N headless online players, each the game's own online match scene on the headless\n"
    "engine, connected to the game server at HOST:P. Each asks for matches and plays M whole\n"
    "matches, at a person's pace, deciding with the computer player of level L and acting\n"
    "through taps and buttons. Then it prints the matches finished (counted by each bot), the\n"
    "errors (matches abandoned, lost connections, bots that did not finish) and the move latency:\n"
    "from the moment one bot sends a draw or a discard to the moment its opponent's client\n"
    "receives it, as the median and 99th percentile of the bots' own steady-clock times.\n"
    "\n"
    "  --server HOST   the server's IPv4 address or host name\n"
    "  --port P        its UDP port (1 to 65535)\n"
    "  --count N       players to start (1 to 500)\n"
    "  --matches M     matches each player plays (1 to 10000)\n"
    "  --level L       computer level of the players, 0 Basic .. 4 Extreme, 5 Maestro (default 3)\n"
    "  --seed S        seed of the players' choices (default 1)\n"
    "  --config FILE   deployment config with the connection key (default: config.json in\n"
    "                  the data folder, as the game reads it)\n"
    "  --protocol V    the newest protocol the players speak, 1 or 2 (default 2)\n"
    "  --think-ms N    each player's pause before each of its moves, 0 to 600000 ms (default 0:\n"
    "                  it moves as soon as the cards have landed)\n"
    "  --drop-after N  each player drops its connection once after N of its own moves and\n"
    "                  takes its seat back by itself (1 to 100000; default: never)\n"
    "  --record DIR    writes every message each player receives to DIR/<name>.jsonl, one JSON\n"
    "                  object a line: {\"tag\": ..., the fields by name}\n"
    "  --data-dir DIR  each player keeps its resume token in DIR/<name>/, so that a player\n"
    "                  started again with the same folder takes its seat back\n"
    "  --identity DIR  each player keeps its lasting identity in DIR/<name>/, so that repeated\n"
    "                  runs are the same players with their names and ratings (default: the\n"
    "                  players present none and play unrated)\n"
    "  --speed X       the players' clock runs X times as fast as the wall clock (1 to 20;\n"
    "                  default 1: a person's pace)\n"
    "  --first-name K  the players take the names from the K-th on (0 to 100000; default 0:\n"
    "                  Bot A, Bot B, ...), so that runs side by side keep apart names\n"
    "\n"
    "All players connect from this machine's address: a server admits 4 connections per\n"
    "address unless started with a larger --peers-per-address. With an odd count the last\n"
    "player may find nobody left to play; it stops then, without an error.\n"
    "\n"
    "Exit status: 0 when every player finished without errors, 1 when some did not, 2 for bad\n"
    "options.\n";

// Takes the whole text or nothing: from_chars skips no blanks and accepts no leading plus, and ptr
// == end refuses trailing characters. "80x" stops at the x and fails, but 80 is already stored in
// `value` by then, so a caller must not use `value` after false. A number too large for T also
// fails and leaves `value` as it was. With an unsigned T, such as the seed's, a minus sign is
// refused.
template <class T>
bool ParseNumber(std::string_view text, T& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end;
}

// The computer level of the players.
bool ParseLevel(std::string_view text, int& level) {
    return ParseNumber(text, level) && level >= 0 && level <= 5;
}

// The defaults here are the ones kUsage quotes, so the two must change together. Zero in port,
// count and matches is no usable default: ParseOptions insists on those options and their ranges
// start at 1. In dropAfter zero means the option was not given, which the user cannot type because
// its range starts at 1 too.
struct Parsed {
    std::string server;
    int port = 0;
    int count = 0;
    int matches = 0;
    int level = 3;
    std::uint64_t seed = 1;
    std::string config;
    int protocol = 2;
    int thinkMs = 0;
    int dropAfter = 0;
    std::string record;
    std::string dataDir;
    std::string identityDir;
    int firstName = 0;
    int speed = 1;
};

CommandLine::Outcome ParseOptions(int argc, char** argv, CommandLine& line, Parsed& out) {
    // The callbacks below keep pointers to these locals, so line.Parse has to run before this
    // function returns.
    bool hasServer = false, hasPort = false, hasCount = false, hasMatches = false;
    // `name`'s value goes through `parse`, which says whether it is good; `given` notes it.
    auto add = [&line](const char* name, auto parse, bool* given = nullptr) {
        // Copies `name`, `parse` and `given`, because add's own parameters are gone by the time
        // Parse calls this. An empty string returned means the value was accepted; other text is
        // the error message.
        line.AddValue(name, [=](const std::string& value) -> std::string {
            if (!parse(value)) {
                return "bad value '" + value + "' for " + name;
            }
            // Reached only after `parse` accepted the value, so a required option with a bad value
            // does not count as given.
            if (given != nullptr) {
                *given = true;
            }
            return "";
        });
    };
    // The returned check holds a reference to the Parsed field and stores the number before
    // testing its range: "--port 70000" leaves 70000 in out.port and returns false. The field is
    // therefore meaningful only when parsing succeeds as a whole.
    auto within = [](int& value, int lo, int hi) {
        return [&value, lo, hi](const std::string& text) {
            return ParseNumber(text, value) && value >= lo && value <= hi;
        };
    };
    add(
        "--server",
        [&out](const std::string& v) {
            out.server = v;
            return !v.empty();
        },
        &hasServer);
    add("--port", within(out.port, 1, 65535), &hasPort);
    add("--count", within(out.count, 1, 500), &hasCount);
    add("--matches", within(out.matches, 1, 10000), &hasMatches);
    add("--level", [&out](const std::string& v) { return ParseLevel(v, out.level); });
    add("--seed", [&out](const std::string& v) { return ParseNumber(v, out.seed); });
    // Accepts an empty value, unlike the folder options; RunBotCommand then behaves as if --config
    // had not been given.
    add("--config", [&out](const std::string& v) {
        out.config = v;
        return true;
    });
    add("--protocol", within(out.protocol, 1, 2));
    add("--think-ms", within(out.thinkMs, 0, 600000));
    add("--drop-after", within(out.dropAfter, 1, 100000));
    add("--record", [&out](const std::string& v) {
        out.record = v;
        return !v.empty();
    });
    add("--data-dir", [&out](const std::string& v) {
        out.dataDir = v;
        return !v.empty();
    });
    add("--first-name", within(out.firstName, 0, 100000));
    add("--speed", within(out.speed, 1, 20));
    add("--identity", [&out](const std::string& v) {
        out.identityDir = v;
        return !v.empty();
    });

    // Skips argv[0], the command's own name, so argc must be at least 1.
    const CommandLine::Outcome outcome = line.Parse({argv + 1, argv + argc});
    // Tested only when the outcome is Run, so that a call for help or an earlier error is not
    // replaced by a complaint about missing options.
    if (outcome == CommandLine::Outcome::Run && !(hasServer && hasPort && hasCount && hasMatches)) {
        return line.Fail("--server, --port, --count and --matches are required");
    }
    return outcome;
}

}  // namespace

int RunBotCommand(int argc, char** argv) {
    Parsed options;
    CommandLine line("tolvena-cli bot");
    // Finish yields a status when the command must end here, and nothing when it should go on.
    if (auto status = line.Finish(ParseOptions(argc, argv, line, options), kUsage)) {
        return *status;
    }
    DeploymentConfig deployment;
    // A named file takes precedence over the data folder. If no folder is located either,
    // `deployment` stays as constructed and its connectionKey is used as it is.
    if (!options.config.empty()) {
        deployment = DeploymentConfig::LoadFile(options.config, true);
    } else if (auto folder = DataDirectory::Locate("")) {
        deployment = DeploymentConfig::LoadFromDataDirectory(*folder);
    }
    // The scenes' Spanish diagnostic lines are not for this tool's output.
    if (Log::Level() < LogLevel::Warning) {
        // The test above means the level is only ever raised: a log already set to Warning or
        // stricter keeps its setting.
        Log::SetLevel(LogLevel::Warning);
    }

    BotRunner::Options run;
    run.address = options.server;
    run.port = options.port;
    run.key = deployment.connectionKey;
    run.count = options.count;
    run.matches = options.matches;
    run.level = options.level;
    run.seed = options.seed;
    run.timeScale = options.speed;
    run.protocol = options.protocol;
    run.thinkMs = options.thinkMs;
    run.dropAfter = options.dropAfter;
    run.dataDir = options.dataDir;
    run.identityDir = options.identityDir;
    run.firstName = options.firstName;
    // The folder is made before any bot starts, so a bad path ends the command at once instead of
    // after a long run. An existing folder is fine: create_directories then reports no error,
    // which is why its bool result is not used. recordDir is set only once the folder is known to
    // be there.
    if (!options.record.empty()) {
        std::error_code error;
        std::filesystem::create_directories(options.record, error);
        if (error || !std::filesystem::is_directory(options.record)) {
            std::fprintf(stderr, "tolvena-cli bot: cannot make the folder %s\n",
                         options.record.c_str());
            return 2;
        }
        run.recordDir = options.record;
    }
    // The lambda is a factory that hands over a new endpoint at each call. The limit passed to Run
    // is worked out in whole minutes, rounding down: 3 matches at speed 2 give 45 / 2 = 22, plus
    // 1, so 23 minutes. The extra minute matters for short fast runs, as 1 match at speed 20 gives
    // 15 / 20 = 0 and would otherwise have no time at all.
    BotRunner runner(run, [] { return std::make_unique<EnetClientEndpoint>(); });
    // A match at a person's pace lasts a few minutes; a generous bound keeps a stuck run finite.
    runner.Run(std::chrono::minutes(15) * options.matches / options.speed +
               std::chrono::minutes(1));

    const BotRunner::Report report = runner.Result();
    std::printf("matches finished: %d\n", report.matchesFinished);
    std::printf("errors: %d\n", report.errors);
    std::printf("move latency: p50 %.2f ms, p99 %.2f ms (%zu moves)\n", report.Percentile(50),
                report.Percentile(99), report.latenciesMs.size());
    // Any error counted gives 1, even if most matches were finished; the figures are printed in
    // both cases.
    return report.errors == 0 ? 0 : 1;
}
