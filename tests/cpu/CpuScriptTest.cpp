/*
 * JSON scripts are played against the computer player in two ways: the CpuScript tests call
 * CpuScript::Run on string streams, and the CpuCommand tests start the built program through a
 * shell. A script is one object whose steps run in order, each printing one JSON line with the
 * answer and the player's knowledge. State carries over between steps, so what a later line should
 * hold depends on the earlier steps. Bad input must leave the output empty and give status 2 with
 * a single line of error text.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cpu/CpuScript.h"

namespace {

using ordered_json = nlohmann::ordered_json;

// The raw text is kept beside the parsed lines so that a test can require no output at all.
struct ScriptResult {
    int status = -1;
    std::vector<ordered_json> lines;
    std::string out;
    std::string err;
};

// Each output line must be a complete JSON document: parse throws on anything else, an empty line
// included, and the test fails.
ScriptResult RunScript(const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    ScriptResult result;
    result.status = CpuScript::Run(in, out, err);
    result.out = out.str();
    result.err = err.str();
    std::istringstream lines(result.out);
    std::string line;
    while (std::getline(lines, line)) {
        result.lines.push_back(ordered_json::parse(line));
    }
    return result;
}

// Gives the keys in the order they were printed, which works because ordered_json keeps that order
// where plain nlohmann::json would sort them.
std::vector<std::string> Keys(const ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) {
        keys.push_back(item.key());
    }
    return keys;
}

TEST(CpuScript, PrintsOneLineOfKnowledgePerStepWithKeysInOrder) {
    const ScriptResult r = RunScript(R"({"deck":48, "jokers":0, "level":4, "steps":[
        {"hand":["7O","7C","8O","1E","3B","10C","12E","5B"], "usedCards":["9E"], "ask":"ThrowCard"},
        {"hand":["7O","7C","8O","1E","3B","10C","5B"], "ask":"IsValidCard", "card":"9E"},
        {"ask":"CpuCanClose"},
        {"ask":"none"}]})");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 4u);
    const std::vector<std::string> keys = {"answer",          "turns",     "veryHardBehavior",
                                           "extremeBehavior", "colorSuit", "almostCombineCardsList",
                                           "triangleCards",   "cardInfo",  "zeroProbability"};
    for (const ordered_json& line : r.lines) {
        EXPECT_EQ(Keys(line), keys);
    }
    const ordered_json& first = r.lines[0];
    EXPECT_EQ(first["answer"], "12E");
    // The count rises with IsValidCard and not with the other questions: 0 after ThrowCard, 1
    // after the second step and still 1 after the fourth.
    EXPECT_EQ(first["turns"], 0);
    EXPECT_EQ(first["veryHardBehavior"], "knock");
    EXPECT_EQ(first["extremeBehavior"], "knock");
    EXPECT_EQ(first["colorSuit"], "E");
    EXPECT_EQ(first["almostCombineCardsList"],
              ordered_json::parse(R"([{"cardA":"3B","cardB":"5B","value":0}])"));
    // The 7O links the three cards: it pairs with 7C by value and with 8O by suit.
    EXPECT_EQ(first["triangleCards"], ordered_json::parse(R"([["7O","7C","8O"]])"));
    ASSERT_EQ(first["cardInfo"].size(), 8u);
    EXPECT_EQ(Keys(first["cardInfo"][0]),
              (std::vector<std::string>{"cardID", "probability", "combType", "melds"}));
    // Sorted by value: 1E first, 7O in the pair [7O 7C] and the run pair [7O 8O].
    EXPECT_EQ(first["cardInfo"][0]["cardID"], "1E");
    // The hand sorts to 1E 3B 5B 7O and so on, which puts 7O at index 3.
    EXPECT_EQ(first["cardInfo"][3]["cardID"], "7O");
    EXPECT_EQ(first["cardInfo"][3]["combType"], 2);
    EXPECT_EQ(first["cardInfo"][3]["melds"].size(), 2u);
    // Compared exactly as a double, so the number must be printed with these seven decimals. A
    // float widened to double would carry further digits and differ.
    EXPECT_EQ(first["cardInfo"][3]["probability"].get<double>(), 0.5192308);
    // The 9E is in "usedCards" alone, which does not bring its probability to zero.
    EXPECT_EQ(first["zeroProbability"], ordered_json::array());

    EXPECT_EQ(r.lines[1]["answer"], false);  // 9E fits no group
    EXPECT_EQ(r.lines[1]["turns"], 1);
    EXPECT_EQ(r.lines[2]["answer"], false);
    EXPECT_TRUE(r.lines[3]["answer"].is_null());
    EXPECT_EQ(r.lines[3]["turns"], 1);
}

// Left out, "usedCards" is empty again while "cardsTakenByPlayer" and "ask" carry over.
TEST(CpuScript, StepsCarryTheirKeysOver) {
    const ScriptResult r = RunScript(R"({"level":3, "steps":[
        {"hand":["1O","2O","3O","9E","11E","4B","6C","12C"], "cardsTakenByPlayer":["10E","3C"],
         "usedCards":["10E","7B"], "ask":"ThrowCard"},
        {},
        {"usedCards":["3C"]}]})");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 3u);
    // Of the cards named, just 10E stands in both lists: 7B is only used and 3C only taken.
    EXPECT_EQ(r.lines[0]["zeroProbability"], ordered_json::parse(R"(["10E"])"));
    EXPECT_EQ(r.lines[0]["answer"], "12C");
    // The empty step clears "usedCards", so 10E, still listed as taken, leaves the zero list. The
    // answer stays 12C because hand and question carry over.
    EXPECT_EQ(r.lines[1]["zeroProbability"], ordered_json::array());
    EXPECT_EQ(r.lines[1]["answer"], "12C");
    // The 3C was taken in the first step and is used in this one, so now it is in both lists.
    EXPECT_EQ(r.lines[2]["zeroProbability"], ordered_json::parse(R"(["3C"])"));
}

TEST(CpuScript, DrawIsForcedUntilLifted) {
    // The 7B would make three sevens, and Normal's answer to it follows the draw: true with 1,
    // also when carried over, and false with 0. The last step forces 1 again and is still refused,
    // so the draw alone does not decide.
    const ScriptResult r = RunScript(R"({"level":1, "steps":[
        {"hand":["7O","7C","1E","3B","10C","12E","5B"], "ask":"IsValidCard", "card":"7B",
         "draw":1},
        {},
        {"draw":0},
        {"draw":1, "card":"6B"}]})");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 4u);
    EXPECT_EQ(r.lines[0]["answer"], true);
    EXPECT_EQ(r.lines[1]["answer"], true);
    EXPECT_EQ(r.lines[2]["answer"], false);
    EXPECT_EQ(r.lines[3]["answer"], false) << "Normal does not take to extend a run";
    EXPECT_EQ(r.lines[3]["turns"], 4);
}

TEST(CpuScript, JokerOfSchemeOneShowsItsJokerCell) {
    const ScriptResult r = RunScript(R"({"jokers":1, "level":2, "steps":[
        {"hand":["1O","4C","6E","8B","10O","12E","2C","9E"], "ask":"ThrowCard"}]})");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 1u);
    // The hand's 1O is the joker in this scheme, and it is shown under the id of its grid cell,
    // not its own.
    EXPECT_EQ(r.lines[0]["cardInfo"][0]["cardID"], "1J");
}

TEST(CpuScript, ZeroProbabilityIsInGridOrder) {
    // Both lists name 3B first, so the expected 2O, 3B cannot come from the input order.
    const ScriptResult r = RunScript(R"({"level":4, "steps":[
        {"hand":["1O","4C","6E","8B","10O","12E","2C","9E"], "cardsTakenByPlayer":["3B","2O"],
         "usedCards":["3B","2O"], "ask":"ThrowCard"}]})");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.lines[0]["zeroProbability"], ordered_json::parse(R"(["2O","3B"])"));
}

TEST(CpuScript, BadInputGivesOneErrorLineAndStatusTwo) {
    // Some of these fail only in context: 11O belongs to the 48-card deck but not to the 40-card
    // one, 1J needs a joker scheme, and IsValidCard needs a card. The long hand has nine cards,
    // one more than the eight a discard is chosen from.
    const char* cases[] = {
        "{bad",
        "[1, 2]",
        R"({"deck":41})",
        R"({"jokers":3})",
        R"({"sixCards":2})",
        R"({"level":"3"})",
        R"({"seed":-1})",
        R"({"colour":1})",
        R"({"steps":{}})",
        R"({"steps":[{"hand":["1O","99X"]}]})",
        R"({"steps":[{"hand":["1O","1O"]}]})",
        R"({"steps":[{"hand":["1O","2O","3O","4O","5O","6O","7O","8O","9O"]}]})",
        R"({"steps":[{"usedCards":["13O"]}]})",
        R"({"steps":[{"cardsTakenByPlayer":"1O"}]})",
        R"({"steps":[{"ask":"Discard"}]})",
        R"({"steps":[{"ask":"IsValidCard"}]})",
        R"({"steps":[{"ask":"IsValidCard", "card":"1X"}]})",
        R"({"steps":[{"totalPoints":1.5}]})",
        R"({"steps":[{"hands":[]}]})",
        R"({"deck":40, "steps":[{"hand":["11O"]}]})",
        R"({"jokers":0, "steps":[{"hand":["1J"]}]})",
        R"({"steps":[{}]} trailing)",
    };
    for (const char* input : cases) {
        const ScriptResult r = RunScript(input);
        EXPECT_EQ(r.status, 2) << input;
        EXPECT_TRUE(r.out.empty()) << input;
        // Must come before the next check: on an empty text find and size() - 1 both give npos,
        // and the comparison would pass.
        ASSERT_FALSE(r.err.empty()) << input;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
}

// Leaving out "steps" is valid and differs from bad input by its status 0.
TEST(CpuScript, EmptyScriptPrintsNothing) {
    const ScriptResult r = RunScript("{}");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.empty());
}

struct CliResult {
    int status = -1;  // -1 when the program died of a signal
    std::string out;
    std::string err;
};

// Runs build/tolvena-cli cpu with `args`, feeding `input` on standard input.
CliResult RunCpuCli(const std::string& args, const std::string& input) {
    namespace fs = std::filesystem;
    CliResult result;
    const fs::path exe = fs::path(TOLVENA_BINARY_DIR) / "tolvena-cli";
    if (!fs::exists(exe)) {
        // ADD_FAILURE is used because the ASSERT macros cannot return from a function with a
        // result.
        ADD_FAILURE() << exe << " is not built";
        return result;
    }
    // The process id keeps test processes that run at the same time out of each other's files.
    const fs::path dir =
        fs::temp_directory_path() / ("tolvena-cpu-test-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path in = dir / "in.json";
    const fs::path err = dir / "err";
    // The temporary stream closes at the end of this statement, so the input is on disk before the
    // command starts. Passing it by file also spares megabyte scripts the shell's quoting and
    // length limits.
    std::ofstream(in, std::ios::binary) << input;
    const std::string command =
        exe.string() + " cpu " + args + " < " + in.string() + " 2> " + err.string();
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.out.append(buffer, n);
    }
    // Waits for the command to end, so the error file is complete when it is read below.
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream errFile(err, std::ios::binary);
    result.err.assign(std::istreambuf_iterator<char>(errFile), std::istreambuf_iterator<char>());
    fs::remove_all(dir);
    return result;
}

// The command through the program itself: the dispatcher row and the exit statuses.
TEST(CpuCommand, RunsThroughTolvenaCli) {
    CliResult r = RunCpuCli("", R"({"steps":[{"hand":["1O","5C"],"ask":"ThrowCard"}]})");
    EXPECT_EQ(r.status, 0);
    // Parsing the whole output at once works because one step prints one line.
    EXPECT_EQ(ordered_json::parse(r.out)["answer"], "5C");
    r = RunCpuCli("", R"({"steps":[{"ask":"Throw"}]})");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(RunCpuCli("--bogus", "{}").status, 2);
    r = RunCpuCli("--help", "");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("usage: tolvena-cli cpu"), std::string::npos);
}

TEST(CpuCommand, EveryLevelFromBasicToMaestroRuns) {
    for (int level = 0; level <= 5; ++level) {
        const CliResult r = RunCpuCli(
            "", R"({"level":)" + std::to_string(level) + R"(, "steps":[{"ask":"CpuCanClose"}]})");
        EXPECT_EQ(r.status, 0) << level << ": " << r.err;
        // With no turn played yet only Basic may not close an empty hand.
        EXPECT_EQ(ordered_json::parse(r.out)["answer"], level != 0) << level;
    }
}

// Scripts that once aborted, overflowed the stack, passed, or printed a huge error line.
TEST(CpuCommand, EveryBadScriptExitsTwoWithOneShortLine) {
    constexpr std::size_t kShortLine = 300;
    const std::string huge(1 << 20, 'x');
    // A list of 524,289 ones, about a megabyte of valid JSON, to be quoted in an error line of at
    // most 300 bytes.
    std::string ones = "1";
    for (int i = 0; i < 1 << 19; ++i) {
        ones += ",1";
    }
    // Balanced brackets 100,000 deep: code that recursed once per level could exhaust the stack.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const struct {
        const char* name;
        std::string script;
        // A piece of the expected message, so that a script refused for some other reason does not
        // pass. The deeply nested object is also malformed, having no keys, and therefore expects
        // "JSON".
        const char* mentions;
    } cases[] = {
        {"deck overflows a double", R"({"deck":1e400})", "1e400"},
        {"seed overflows a double", R"({"seed":-1e400})", "1e400"},
        {"long number overflows", R"({"deck":)" + std::string(1 << 20, '9') + "}", "999"},
        {"ask nested deep", R"({"steps":[{"ask":)" + deep + "}]}", "nested"},
        {"steps nested deep", R"({"steps":)" + deep + "}", "nested"},
        {"object nested deep", std::string(100000, '{') + std::string(100000, '}'), "JSON"},
        {"level below Basic", R"({"level":-1})", "\"level\""},
        {"level above Maestro", R"({"level":99})", "\"level\""},
        {"level just above Maestro", R"({"level":6})", "\"level\""},
        {"huge card id", R"({"steps":[{"hand":[")" + huge + R"("]}]})", "unknown card id 'xxx"},
        {"huge key", R"({")" + huge + R"(":1})", "unknown key \"xxx"},
        {"huge step key", R"({"steps":[{")" + huge + R"(":1}]})", "unknown key \"xxx"},
        {"huge question", R"({"steps":[{"ask":")" + huge + R"("}]})", "unknown question"},
        {"huge list as question", R"({"steps":[{"ask":[)" + ones + "]}]}", "[1,1,"},
        {"unterminated huge text", R"({"steps":[{"hand":[")" + huge, "JSON"},
        {"bad byte after huge text", R"({"steps":[{"hand":[")" + huge + "\x01\"]}]}", "JSON"},
    };
    for (const auto& c : cases) {
        const CliResult r = RunCpuCli("", c.script);
        EXPECT_EQ(r.status, 2) << c.name;
        EXPECT_TRUE(r.out.empty()) << c.name;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name << ": one line";
        EXPECT_TRUE(!r.err.empty() && r.err.back() == '\n') << c.name;
        EXPECT_LE(r.err.size(), kShortLine) << c.name << ": " << r.err.substr(0, kShortLine);
        EXPECT_NE(r.err.find(c.mentions), std::string::npos)
            << c.name << ": " << r.err.substr(0, kShortLine);
    }
}

}  // namespace
