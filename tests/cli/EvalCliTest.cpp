/*
 * Runs the built tolvena-cli as a child process and checks what a calling script sees: exit
 * status, JSON on stdout and messages on stderr. A test hands RunCli a command line and gets a
 * RunResult back; Keys and Lines then cut the output into plain lists to compare. The shared key
 * lists fix the exact order of the printed fields for the single-hand, layoff and batch forms.
 * Where a test asserts the status first, a failed run ends it with the stderr text instead of a
 * JSON parse error.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ordered_json = nlohmann::ordered_json;

// The status stays -1 when the command could not be started or did not exit normally; real exit
// codes lie between 0 and 255.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Runs tolvena-cli with `args` (already shell-quoted where needed), feeding `input` on stdin.
RunResult RunCli(const std::string& args, const std::string& input = "") {
    // RunCli returns a value, so the ASSERT macros, which do a bare return, cannot be used here.
    // EXPECT_TRUE and ADD_FAILURE record the failure and let the caller go on.
    const fs::path exe = fs::path(TOLVENA_BINARY_DIR) / "tolvena-cli";
    EXPECT_TRUE(fs::exists(exe)) << exe << " is not built";
    // The process id keeps test programs that run side by side out of each other's files. Calls
    // within one process share the folder name, which works because they run one after another.
    const fs::path dir =
        fs::temp_directory_path() / ("tolvena-cli-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path in = dir / "in.txt";
    const fs::path err = dir / "err.txt";
    // The unnamed stream closes at the end of this statement, so the input is written out before
    // the shell opens the file.
    std::ofstream(in, std::ios::binary) << input;
    // Only stdout comes back through the pipe. Stderr goes to a file, which keeps the two apart
    // and means a full stderr pipe can never stall the run.
    const std::string command =
        exe.string() + " " + args + " < " + in.string() + " 2> " + err.string();
    RunResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return result;
    }
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.out.append(buffer, n);
    }
    // pclose waits for the command to end, so err.txt is complete when it is read. The folder can
    // go only after that read.
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = ReadFile(err);
    fs::remove_all(dir);
    return result;
}

// ordered_json keeps members in the order of the text; plain nlohmann::json would sort them by
// name and hide a wrong order.
std::vector<std::string> Keys(const ordered_json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) {
        keys.push_back(it.key());
    }
    return keys;
}

// A final newline adds no entry, so text with and without one gives the same list, while an empty
// line in the middle does count. A check on the last newline has to use the raw text.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

const std::vector<std::string> kMainKeys = {"handPlayerAux",
                                            "multiList",
                                            "playCards",
                                            "bestPlayCards",
                                            "handPoints",
                                            "IsRunColor",
                                            "IsMenosDiez",
                                            "IsKnock",
                                            "GetDeadwood",
                                            "GetCardCloseGame",
                                            "GetListOfDeadwoodCards",
                                            "sorted"};
const std::vector<std::string> kPlayKeys = {"melds", "numCards", "unusedCards", "deadwood",
                                            "numJokers"};
const std::vector<std::string> kSortKeys = {"rank", "suit", "melds_rank", "melds_suit",
                                            "melds_none"};

TEST(EvalCli, PrintsOneLineWithTheKeysInOrder) {
    const RunResult r = RunCli("eval --deck 40 5O 6O 7O 8O 5C 5E 9B");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(Lines(r.out).size(), 1u);
    const ordered_json j = ordered_json::parse(r.out);
    EXPECT_EQ(Keys(j), kMainKeys);
    EXPECT_EQ(Keys(j["bestPlayCards"]), kPlayKeys);
    // Guards the index below: element 0 of an empty constant array must not be read.
    ASSERT_FALSE(j["playCards"].empty());
    EXPECT_EQ(Keys(j["playCards"][0]), kPlayKeys);
    EXPECT_EQ(Keys(j["sorted"]), kSortKeys);

    EXPECT_EQ(j["handPlayerAux"], ordered_json::parse(R"(["5O","5C","5E","6O","7O","8O","9B"])"));
    EXPECT_EQ(j["multiList"].size(), 10u);
    EXPECT_EQ(j["multiList"][5], ordered_json::parse(R"(["5O","6O","7O","8O"])"));
    // Ordered objects compare member by member in sequence, so this checks key order too. The
    // three fives and 6O 7O 8O use six cards and leave 9B; keeping 5O in the run would leave 5C,
    // 5E and 9B.
    EXPECT_EQ(j["bestPlayCards"],
              ordered_json::parse(
                  R"({"melds":[1,8],"numCards":6,"unusedCards":1,"deadwood":10,"numJokers":0})"));
    // With 40 cards, 8O and 9B are the printed 10 and 11 and count 10 each: 5+6+7+10+5+5+10 = 48.
    // For the same reason the lone 9B gives a deadwood of 10, not 9.
    EXPECT_EQ(j["handPoints"], 48);
    EXPECT_EQ(j["GetDeadwood"], 10);
    EXPECT_EQ(j["IsKnock"], false);
    EXPECT_EQ(j["GetCardCloseGame"], "9B");
    EXPECT_EQ(j["GetListOfDeadwoodCards"], ordered_json::parse(R"(["9B"])"));
    EXPECT_EQ(j["sorted"]["suit"], ordered_json::parse(R"(["9B","5C","5E","5O","6O","7O","8O"])"));
    EXPECT_EQ(j["sorted"]["rank"], ordered_json::parse(R"(["5O","5C","5E","6O","7O","8O","9B"])"));
}

TEST(EvalCli, SortsStartFromTheEvaluatedHandEachTime) {
    // The suit sort reorders handPlayerAux; the later meld sorts must not see that.
    const RunResult r = RunCli("eval --deck 40 9B 5E 7O 5C 8O 6O 5O");
    ASSERT_EQ(r.status, 0) << r.err;
    const ordered_json j = ordered_json::parse(r.out);
    // Equal ranks keep the order in which they were typed, here 5E, 5C, 5O. A meld sort that
    // started from the suit order would show 5C, 5E, 5O instead, which is how the melds_rank check
    // below notices a leaked reorder.
    EXPECT_EQ(j["sorted"]["rank"], ordered_json::parse(R"(["5E","5C","5O","6O","7O","8O","9B"])"));
    EXPECT_EQ(j["sorted"]["suit"], ordered_json::parse(R"(["9B","5C","5E","5O","6O","7O","8O"])"));
    EXPECT_EQ(j["sorted"]["melds_rank"],
              ordered_json::parse(R"(["5E","5C","5O","6O","7O","8O","9B"])"));
}

TEST(EvalCli, LayoffAddsTwoKeysAtTheEnd) {
    // Offered cards are tried in turn on a growing meld: 4O and 8O extend 5O 6O 7O, 3C fits
    // nothing, and 9O fits only because 8O is already there.
    const RunResult r = RunCli("eval --layoff 4O,8O,3C,9O 5O 6O 7O 1C 9E 11B 12B");
    ASSERT_EQ(r.status, 0) << r.err;
    const ordered_json j = ordered_json::parse(r.out);
    std::vector<std::string> keys = kMainKeys;
    keys.push_back("layoff");
    keys.push_back("bestMeldsAfterLayoff");
    EXPECT_EQ(Keys(j), keys);
    EXPECT_EQ(j["layoff"], ordered_json::parse("[true,true,false,true]"));
    // Laid-off cards are appended in the order offered, so the meld is not sorted again and 4O
    // follows 7O.
    EXPECT_EQ(j["bestMeldsAfterLayoff"],
              ordered_json::parse(R"([["5O","6O","7O","4O","8O","9O"]])"));
}

TEST(EvalCli, JokerSchemesAndNullCloseCard) {
    // The run from 3O to 9O lacks only the 5, so 1O has to fill the gap; it is counted as a joker
    // although no J card was given.
    RunResult r = RunCli("eval --jokers 1 1O 3O 4O 6O 7O 8O 9O");
    ASSERT_EQ(r.status, 0) << r.err;
    ordered_json j = ordered_json::parse(r.out);
    EXPECT_EQ(j["IsRunColor"], true);
    EXPECT_EQ(j["bestPlayCards"]["numJokers"], 1);

    // 40 cards: ids run 1 to 10, so 8O 9O 10O are the printed 10, 11 and 12.
    r = RunCli("eval --deck 40 --jokers 0 8O 9O 10O");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ordered_json::parse(r.out)["GetDeadwood"], 0);

    // Two groups of three use up all six cards, so there is no spare card to close with and the
    // field is null, not missing.
    r = RunCli("eval --jokers 0 1O 1C 1E 2O 2C 2E");
    ASSERT_EQ(r.status, 0) << r.err;
    j = ordered_json::parse(r.out);
    EXPECT_TRUE(j["GetCardCloseGame"].is_null());
    EXPECT_EQ(j["IsMenosDiez"], true);

    // 1O to 5O form a run and leave 1B and 2E, 1 + 2 = 3 points. The limit is inclusive: 3 allows
    // the knock, 2 does not.
    r = RunCli("eval --close-limit 3 --six-cards=0 1O 2O 3O 4O 5O 1B 2E");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ordered_json::parse(r.out)["IsKnock"], true);
    r = RunCli("eval --close-limit 2 --six-cards=0 1O 2O 3O 4O 5O 1B 2E");
    EXPECT_EQ(ordered_json::parse(r.out)["IsKnock"], false);
}

TEST(EvalCli, BadInputExitsWithStatusTwoAndOneLineOnStderr) {
    // Each case pairs a command line with a piece of text the message must contain, mainly the
    // faulty card or option, so that a refusal for some other reason does not pass.
    const struct {
        const char* args;
        const char* mentions;
    } cases[] = {
        {"eval 5O 13O 1C", "13O"},
        {"eval --deck 40 11O", "11O"},
        {"eval --jokers 0 1J", "1J"},
        {"eval 5O 6O 5O", "repeated"},
        {"eval 1O 2O 3O 4O 5O 6O 7O 8O 9O", "eight"},
        {"eval --deck 52 1O", "--deck"},
        {"eval --jokers 3 1O", "--jokers"},
        {"eval --six-cards 2 1O", "--six-cards"},
        {"eval --close-limit x 1O", "--close-limit"},
        {"eval --close-limit -1 1O", "--close-limit"},
        {"eval --frobnicate 1O", "--frobnicate"},
        {"eval -x 1O", "-x"},
        {"eval 1O --deck", "--deck"},
        {"eval", "no cards"},
        {"eval --batch 1O", "batch"},
        {"eval --layoff 4O,99Z 1O 2O 3O", "99Z"},
        {"eval --layoff 3O 1O 2O 3O", "repeated"},
    };
    for (const auto& c : cases) {
        // These are EXPECT checks, so one failing case does not hide the ones after it; the
        // arguments are added to each message to tell them apart.
        const RunResult r = RunCli(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_TRUE(r.out.empty()) << c.args << ": " << r.out;
        EXPECT_EQ(Lines(r.err).size(), 1u) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.args << ": " << r.err;
    }
}

TEST(EvalCli, BatchPrintsOneLinePerHandAndGoesOnAfterABadLine) {
    const std::string input =
        "5O 6O 7O 8O 5C 5E 9B\n"
        "5O 13O\n"
        "\n"
        "1O\t2O  3O 4C 4E 4B 7C 12B\r\n"
        "\xff\xfe 5O\n"  // not UTF-8: still one JSON error line
        "1O 2O 3O 4O 5O 6O 7O 8O 9O\n"
        "3O 4O 6O 7O 8O 9O 1J";  // no final newline
    const RunResult r = RunCli("eval --deck 48 --batch", input);
    // Bad lines do not change the exit status. Their errors go to stdout as JSON objects, which
    // keeps output line i matched to input line i.
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 7u) << r.out;
    const std::vector<bool> isError = {false, true, false, false, true, true, false};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ordered_json j = ordered_json::parse(lines[i]);
        if (isError[i]) {
            EXPECT_EQ(Keys(j), std::vector<std::string>{"error"}) << lines[i];
        } else {
            EXPECT_EQ(Keys(j), kMainKeys) << lines[i];
        }
    }
    // An empty line is an empty hand in batch mode, while the single-hand form refuses to run
    // without cards.
    EXPECT_TRUE(ordered_json::parse(lines[2])["handPlayerAux"].empty());
    // 1O 2O 3O and the three fours are melded, leaving 7C and 12B. The expected 7 is 7C alone:
    // with eight cards, the 12B is not counted.
    EXPECT_EQ(ordered_json::parse(lines[3])["GetDeadwood"], 7);
    EXPECT_EQ(ordered_json::parse(lines[6])["IsRunColor"], true);

    // A batch line prints exactly what the single-hand form prints.
    const RunResult single = RunCli("eval --deck 48 1O 2O 3O 4C 4E 4B 7C 12B");
    // The batch line held a tab, a double space and a carriage return, so equal output also shows
    // that such spacing leaves no trace. Lines removed the newline, hence the one added here.
    EXPECT_EQ(single.out, lines[3] + "\n");
}

TEST(TolvenaCli, DispatchesCommandsAndRejectsUnknownOnes) {
    // Requested help is a success on stdout, whereas a missing or unknown command gives status 2
    // and writes to stderr.
    RunResult r = RunCli("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("eval"), std::string::npos);

    r = RunCli("eval --help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--close-limit"), std::string::npos);

    r = RunCli("shuffle 1O");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("unknown command 'shuffle'"), std::string::npos);

    r = RunCli("");
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(r.err.empty());
}

}  // namespace
