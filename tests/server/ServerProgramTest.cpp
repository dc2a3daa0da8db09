#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

const std::string kServer = std::string(TOLVENA_BINARY_DIR) + "/tolvena-server";

struct ProgramRun {
    int status = -1;
    std::string output;
};

// Runs the server with a shell command line, capturing stdout and stderr.
ProgramRun RunServer(const std::string& args) {
    ProgramRun run;
    FILE* pipe = popen((kServer + " " + args + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        run.output += buffer.data();
    }
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(ServerProgram, BadCommandLinesExitWithTwo) {
    for (const char* args :
         {"--port", "--port 99999", "--max-peers x", "--turn-seconds 0", "--log-level shout",
          "--nonsense", "--key a --config b", "--config /nonexistent/tolvena.json"}) {
        const ProgramRun run = RunServer(args);
        EXPECT_EQ(run.status, 2) << args << ": " << run.output;
        EXPECT_NE(run.output.find("tolvena-server"), std::string::npos) << args;
    }
}

TEST(ServerProgram, HelpExitsWithZero) {
    const ProgramRun run = RunServer("--help");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("--turn-seconds"), std::string::npos);
    EXPECT_NE(run.output.find("--protocol-1"), std::string::npos);
    EXPECT_NE(run.output.find("--grace-seconds"), std::string::npos);
}

// Starts on a free loopback port, then SIGTERM: a clean exit, and the key never appears in the
// output, even at debug level.
TEST(ServerProgram, StopsCleanlyOnSigtermAndNeverPrintsTheKey) {
    const std::string port = std::to_string(20000 + getpid() % 20000);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        execl(kServer.c_str(), kServer.c_str(), "--bind", "127.0.0.1", "--port", port.c_str(),
              "--key", "secretisimo", "--log-level", "debug", "--seed", "3",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    std::string output;
    char buffer[512];
    auto drain = [&] {
        ssize_t n = 0;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
            output.append(buffer, static_cast<std::size_t>(n));
        }
    };
    // Wait until it listens (its signal handlers are installed by then).
    const auto started = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (output.find("listening") == std::string::npos &&
           std::chrono::steady_clock::now() < started) {
        drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the server did not stop on SIGTERM";
    }
    drain();
    close(fds[0]);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("listening on 127.0.0.1:" + port), std::string::npos) << output;
    EXPECT_NE(output.find("shutting down"), std::string::npos) << output;
    EXPECT_EQ(output.find("secretisimo"), std::string::npos) << output;
}

}  // namespace
