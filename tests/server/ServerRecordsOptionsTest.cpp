// The server's records and metrics flags, and the program serving its metrics.

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "LoopbackPort.h"
#include "server/ServerOptions.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kServer = std::string(TOLVENA_BINARY_DIR) + "/tolvena-server";

ServerOptions::Parse ParseArgs(const std::vector<std::string>& args, ServerOptions& options,
                               std::string& error) {
    return ServerOptions::FromArguments(args, options, error);
}

// A TCP and a UDP port nobody holds right now.
int FreePort() {
    const int port = FreeLoopbackPort(SOCK_STREAM);
    if (port == 0) {
        ADD_FAILURE() << "no free port";
    }
    return port;
}

}  // namespace

TEST(ServerRecordsOptions, ParsesTheDatabaseDataFolderAndMetricsFlags) {
    ServerOptions options;
    std::string error;
    ASSERT_EQ(ParseArgs({"--database", "postgresql://u@db/tolvena", "--data-dir=/srv/t",
                         "--metrics-port", "9100", "--metrics-address=0.0.0.0"},
                        options, error),
              ServerOptions::Parse::Run)
        << error;
    EXPECT_EQ(options.database, "postgresql://u@db/tolvena");
    EXPECT_EQ(options.DataFolder(), "/srv/t");
    EXPECT_EQ(options.metricsPort, 9100);
    EXPECT_EQ(options.metricsAddress, "0.0.0.0");

    ServerOptions defaults;
    ASSERT_EQ(ParseArgs({}, defaults, error), ServerOptions::Parse::Run);
    EXPECT_FALSE(defaults.database.has_value());
    EXPECT_EQ(defaults.metricsPort, 0);
    EXPECT_EQ(defaults.metricsAddress, "127.0.0.1");
}

TEST(ServerRecordsOptions, RefusesBadValuesWithoutEchoingThem) {
    const std::vector<std::vector<std::string>> bad = {
        {"--database", "mysql://u:hunter2@db"},
        {"--database", "sqlite:"},
        {"--database", "hunter2"},
        {"--data-dir", ""},
        {"--metrics-port", "65536"},
        {"--metrics-port", "-1"},
        {"--metrics-address", "localhost"},
    };
    for (const auto& args : bad) {
        ServerOptions options;
        std::string error;
        EXPECT_EQ(ParseArgs(args, options, error), ServerOptions::Parse::Error) << args[0];
        EXPECT_EQ(error.find("hunter2"), std::string::npos) << error;
    }
}

TEST(ServerRecordsOptions, PairingAddressIsThePublicAddressElseTheBoundOne) {
    ServerOptions options;
    std::string error;
    ASSERT_EQ(ParseArgs({"--public-address", "192.0.2.7:15501"}, options, error),
              ServerOptions::Parse::Run)
        << error;
    EXPECT_EQ(options.PairingAddress(15500), "192.0.2.7:15501");

    ServerOptions bound;
    ASSERT_EQ(ParseArgs({"--bind", "127.0.0.1"}, bound, error), ServerOptions::Parse::Run);
    EXPECT_EQ(bound.PairingAddress(15502), "127.0.0.1:15502");
    // 0.0.0.0 names no address a client could be sent to.
    EXPECT_FALSE(ServerOptions{}.PairingAddress(15500).has_value());

    for (const char* bad : {"0.0.0.0:15500", "192.0.2.7", "host:15500", "192.0.2.7:0"}) {
        ServerOptions refused;
        EXPECT_EQ(ParseArgs({"--public-address", bad}, refused, error), ServerOptions::Parse::Error)
            << bad;
    }
}

TEST(ServerRecordsOptions, DataFolderComesFromTheFlagThenSystemdThenTheWorkingFolder) {
    const char* saved = std::getenv("STATE_DIRECTORY");
    const std::string restore = saved != nullptr ? saved : "";
    ServerOptions options;
    setenv("STATE_DIRECTORY", "/var/lib/tolvena-server:/var/lib/other", 1);
    EXPECT_EQ(options.DataFolder(), "/var/lib/tolvena-server");
    options.dataDir = "/srv/mine";
    EXPECT_EQ(options.DataFolder(), "/srv/mine");
    unsetenv("STATE_DIRECTORY");
    EXPECT_EQ(ServerOptions{}.DataFolder(), ServerOptions::DefaultDataDir);
    if (saved != nullptr) {
        setenv("STATE_DIRECTORY", restore.c_str(), 1);
    }
}

// The program keeps its database in the data folder, serves /health and /metrics, and never
// prints the database's connection string.
TEST(ServerRecordsProgram, ServesMetricsAndKeepsItsFilesInTheDataFolder) {
    std::string pattern = (fs::temp_directory_path() / "tolvena-server-XXXXXX").string();
    const fs::path folder = mkdtemp(pattern.data());
    const fs::path data = folder / "data";
    const std::string port = std::to_string(FreePort());
    const int metricsPort = FreePort();
    const std::string metrics = std::to_string(metricsPort);
    const std::string log = (folder / "server.log").string();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const std::string command = kServer + " --bind 127.0.0.1 --port " + port +
                                    " --key k --data-dir " + data.string() + " --metrics-port " +
                                    metrics + " --log-level debug > " + log + " 2>&1";
        execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    httplib::Client client("127.0.0.1", metricsPort);
    client.set_connection_timeout(1);
    auto health = client.Get("/health");
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!health && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(20ms);
        health = client.Get("/health");
    }
    const auto text = client.Get("/metrics");
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);

    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    ASSERT_TRUE(text);
    EXPECT_NE(text->body.find("tolvena_matches_running 0\n"), std::string::npos) << text->body;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(fs::exists(data / "tolvena.sqlite"));
    EXPECT_EQ(fs::status(data).permissions() & fs::perms::all, fs::perms::owner_all);
    fs::remove_all(folder);
}

TEST(ServerRecordsProgram, StartsWhileItsDatabaseIsDownAndNeverPrintsItsPassword) {
    std::string pattern = (fs::temp_directory_path() / "tolvena-server-XXXXXX").string();
    const fs::path folder = mkdtemp(pattern.data());
    const std::string log = (folder / "server.log").string();
    const std::string port = std::to_string(FreePort());
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Nothing listens on port 1: the database stays down.
        const std::string command =
            kServer + " --bind 127.0.0.1 --port " + port + " --key k --data-dir " +
            (folder / "data").string() +
            " --database 'postgresql://tolvena:pw-s3cr3t@127.0.0.1:1/tolvena?connect_timeout=1'"
            " --log-level debug > " +
            log + " 2>&1";
        execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string output;
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (output.find("listening") == std::string::npos &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(20ms);
        std::ifstream in(log);
        output.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::this_thread::sleep_for(1500ms);  // a failed connect or two
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(log);
    output.assign(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(output.find("listening"), std::string::npos) << output;
    EXPECT_NE(output.find("records in PostgreSQL"), std::string::npos) << output;
    EXPECT_EQ(output.find("pw-s3cr3t"), std::string::npos) << output;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    fs::remove_all(folder);
}
