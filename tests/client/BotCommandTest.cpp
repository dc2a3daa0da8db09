// The tolvena-cli bot command's option contract, run as the real program.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <string>

namespace {

// The status stays -1 when the shell cannot be started or the program does not exit normally, so
// it cannot pass for the 0 or 2 the tests expect.
struct CliRun {
    int status = -1;
    std::string output;  // standard output and error
};

CliRun RunCli(const std::string& args) {
    // The arguments reach the shell unquoted, which splits them into words. The 2>&1 is needed
    // because popen reads standard output alone.
    const std::string command =
        std::string(TOLVENA_BINARY_DIR) + "/tolvena-cli bot " + args + " 2>&1";
    CliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) {
        run.output += buffer.data();
    }
    const int raw = pclose(pipe);
    // The result of pclose is a wait status, not an exit code. WEXITSTATUS has a meaning only
    // after a normal exit, so a death by signal becomes -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

}  // namespace

TEST(BotCommandTest, BadOptionsGiveOneLineAndStatusTwo) {
    const char* cases[] = {
        "",
        "--server 127.0.0.1 --port 15500 --count 2",
        "--server 127.0.0.1 --port 0 --count 2 --matches 1",
        "--server 127.0.0.1 --port 70000 --count 2 --matches 1",
        "--server 127.0.0.1 --port 15500 --count 0 --matches 1",
        "--server 127.0.0.1 --port 15500 --count 2 --matches x",
        "--server 127.0.0.1 --port 15500 --count 2 --matches 1 --level 6",
        "--server 127.0.0.1 --port 15500 --count 2 --matches 1 --seed -1",
        "--server 127.0.0.1 --port 15500 --count 2 --matches 1 --colour red",
        "--server 127.0.0.1 --port 15500 --count 2 --matches",
    };
    for (const char* args : cases) {
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.status, 2) << args;
        // This must stop the test: on empty output find gives npos and size() - 1 wraps to the
        // same value, so the next check would pass.
        ASSERT_FALSE(run.output.empty()) << args;
        // The first newline must also be the last character, which means exactly one finished
        // line.
        EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << args << ": " << run.output;
        EXPECT_EQ(run.output.rfind("tolvena-cli bot: ", 0), 0u) << run.output;
    }
}

TEST(BotCommandTest, HelpDescribesTheOptions) {
    const CliRun run = RunCli("--help");
    EXPECT_EQ(run.status, 0);
    for (const char* option :
         {"--server", "--port", "--count", "--matches", "--level", "--seed", "--protocol",
          "--think-ms", "--drop-after", "--record", "--data-dir", "--identity"}) {
        EXPECT_NE(run.output.find(option), std::string::npos) << option;
    }
}
