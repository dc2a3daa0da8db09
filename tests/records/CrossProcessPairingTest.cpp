// Two real tolvena-server processes on one throw-away PostgreSQL, with real tolvena-cli bots:
// players waiting on different processes are paired with each other.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "records/PostgresCluster.h"
#include "records/PostgresRecordStore.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kServer = std::string(TOLVENA_BINARY_DIR) + "/tolvena-server";
const std::string kCli = std::string(TOLVENA_BINARY_DIR) + "/tolvena-cli";

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// A program started with a shell command line, its output in a file; killed if still running
// when the object goes.
class Program {
  public:
    Program(const std::string& command, fs::path log) : log_(std::move(log)) {
        pid_ = fork();
        if (pid_ == 0) {
            const std::string line = "exec " + command + " > " + log_.string() + " 2>&1";
            execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Program() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The exit status, or -1 when it has not ended by `deadline` (or was signalled).
    int Wait(Clock::time_point deadline) {
        while (!exited_) {
            int status = 0;
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                exited_ = true;
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            if (Clock::now() >= deadline) {
                return -1;
            }
            std::this_thread::sleep_for(50ms);
        }
        return status_;
    }
    void Stop() {
        if (!exited_) {
            kill(pid_, SIGTERM);
            Wait(Clock::now() + 10s);
        }
    }
    std::string Output() const { return ReadAll(log_); }
    // Waits until the output holds `what`.
    bool WaitFor(const std::string& what, Clock::time_point deadline) const {
        while (Output().find(what) == std::string::npos) {
            if (Clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

  private:
    fs::path log_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = -1;
};

class CrossProcessPairing : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists(kServer) || !fs::exists(kCli)) {
            GTEST_SKIP() << "the server and cli programs are not built";
        }
        std::string pattern = (fs::temp_directory_path() / "tolvena-xproc-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        std::ofstream(folder_ / "config.json") << R"({"connectionKey": "xproc-test-key"})";
    }
    void TearDown() override {
        for (auto& server : servers_) {
            server->Stop();
        }
        servers_.clear();
        if (!folder_.empty() && !HasFailure()) {
            fs::remove_all(folder_);
        }
    }

    bool UsePostgres() {
        std::string why;
        PostgresCluster* cluster = PostgresCluster::Shared(why);
        if (cluster == nullptr) {
            return false;
        }
        database_ = cluster->CreateDatabase();
        return !database_.empty();
    }

    // A server on its own port and data folder; its port.
    int StartServer(const std::string& database) {
        const int index = static_cast<int>(servers_.size());
        const int port = FreeLoopbackPort(SOCK_DGRAM);
        const std::string data = (folder_ / ("data" + std::to_string(index))).string();
        std::string command = kServer + " --bind 127.0.0.1 --port " + std::to_string(port) +
                              " --config " + (folder_ / "config.json").string() + " --data-dir " +
                              data + " --max-peers 64 --peers-per-address 64 --log-level info";
        if (!database.empty()) {
            command += " --database '" + database + "'";
        }
        servers_.push_back(std::make_unique<Program>(
            command, folder_ / ("server" + std::to_string(index) + ".log")));
        EXPECT_TRUE(servers_.back()->WaitFor("listening", Clock::now() + 20s))
            << servers_.back()->Output();
        return port;
    }

    // Players who come before a server has opened its database play unrated: waits until
    // every server holds its two sessions (records, waiting list) and none waits for a lock.
    void WaitForDatabaseSessions() {
        auto db = ConnectPostgres(database_);
        const auto until = Clock::now() + 20s;
        while (Clock::now() < until) {
            const auto rows = db->Query(
                "SELECT COUNT(*), COUNT(*) FILTER (WHERE wait_event_type = 'Lock') "
                "FROM pg_stat_activity WHERE datname = current_database() AND "
                "pid <> pg_backend_pid()",
                {});
            if (SqlInt(rows.at(0).at(0)) >= 2 * static_cast<std::int64_t>(servers_.size()) &&
                SqlInt(rows.at(0).at(1)) == 0) {
                break;
            }
            std::this_thread::sleep_for(100ms);
        }
        // The migrations of a session just connected.
        std::this_thread::sleep_for(500ms);
    }

    // `count` bots named from the `first`-th name on, each with its lasting identity.
    std::unique_ptr<Program> StartBots(int port, int count, int first, int matches = 1) {
        const std::string name = "bots" + std::to_string(first);
        const std::string command =
            kCli + " bot --server 127.0.0.1 --port " + std::to_string(port) + " --count " +
            std::to_string(count) + " --matches " + std::to_string(matches) +
            " --speed 5 --first-name " + std::to_string(first) + " --seed " +
            std::to_string(first + 1) + " --config " + (folder_ / "config.json").string() +
            " --identity " + (folder_ / "identity").string() + " --record " +
            (folder_ / name).string();
        return std::make_unique<Program>(command, folder_ / (name + ".log"));
    }

    static int Finished(const std::string& output) {
        std::smatch m;
        return std::regex_search(output, m, std::regex("matches finished: (\\d+)"))
                   ? std::stoi(m[1])
                   : -1;
    }

    std::string ServerLogs() const {
        std::string all;
        for (const auto& server : servers_) {
            all += server->Output();
        }
        return all;
    }

    // Every stored match once, and every player's ratings an unbroken chain from the first
    // rating to the one stored: each match starts from the rating the last one left.
    void ExpectConsistentRecords(int expectedMatches) {
        auto db = ConnectPostgres(database_);
        // Results reach the database from each server's journal a moment after the match.
        const auto until = Clock::now() + 20s;
        while (SqlInt(db->Query("SELECT COUNT(*) FROM matches", {}).at(0).at(0)) <
                   expectedMatches &&
               Clock::now() < until) {
            std::this_thread::sleep_for(50ms);
        }
        // Anything late would be a result written twice.
        std::this_thread::sleep_for(1500ms);
        const auto matches = db->Query("SELECT COUNT(*), COUNT(DISTINCT id) FROM matches", {});
        EXPECT_EQ(SqlInt(matches.at(0).at(0)), expectedMatches);
        EXPECT_EQ(SqlInt(matches.at(0).at(1)), expectedMatches);
        EXPECT_EQ(SqlInt(db->Query("SELECT COUNT(*) FROM match_players", {}).at(0).at(0)),
                  2 * expectedMatches);
        for (const SqlRow& player :
             db->Query("SELECT player_id, rating, deviation, matches FROM ratings", {})) {
            const std::int64_t id = SqlInt(player.at(0));
            const auto chain = db->Query(
                "SELECT mp.rating_before, mp.deviation_before, mp.rating_after, "
                "mp.deviation_after FROM match_players mp JOIN matches m ON m.id = mp.match_id "
                "WHERE mp.player_id = $1 ORDER BY m.seq",
                {id});
            EXPECT_EQ(static_cast<std::int64_t>(chain.size()), SqlInt(player.at(3)));
            double rating = 1500.0, deviation = 350.0;
            for (const SqlRow& link : chain) {
                EXPECT_DOUBLE_EQ(SqlReal(link.at(0)), rating) << "player " << id;
                EXPECT_DOUBLE_EQ(SqlReal(link.at(1)), deviation) << "player " << id;
                rating = SqlReal(link.at(2));
                deviation = SqlReal(link.at(3));
            }
            EXPECT_DOUBLE_EQ(SqlReal(player.at(1)), rating) << "player " << id;
            EXPECT_DOUBLE_EQ(SqlReal(player.at(2)), deviation) << "player " << id;
        }
    }

    bool AnyRedirectRecorded() const {
        for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
            if (entry.path().extension() == ".jsonl" &&
                ReadAll(entry.path()).find("\"Redirect\"") != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    fs::path folder_;
    std::string database_;
    std::vector<std::unique_ptr<Program>> servers_;
};

TEST_F(CrossProcessPairing, OneBotOnEachProcessPlayTheirMatchAcrossThem) {
    if (!UsePostgres()) {
        GTEST_SKIP() << "PostgreSQL's server programs are not installed";
    }
    const int first = StartServer(database_);
    const int second = StartServer(database_);
    WaitForDatabaseSessions();
    auto early = StartBots(first, 1, 0);
    // The first bot waits alone long enough to be on the shared list.
    std::this_thread::sleep_for(2500ms);
    const auto joined = Clock::now();
    auto late = StartBots(second, 1, 1);
    const bool seated = [&] {
        while (Count(ServerLogs(), " between peer") < 1) {
            if (Clock::now() - joined > 30s) {
                return false;
            }
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }();
    ASSERT_TRUE(seated) << ServerLogs();
    std::printf(
        "both seated %lld ms after the second bot started\n",
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - joined).count()));

    const auto deadline = Clock::now() + 240s;
    EXPECT_EQ(early->Wait(deadline), 0) << early->Output();
    EXPECT_EQ(late->Wait(deadline), 0) << late->Output();
    EXPECT_EQ(Finished(early->Output()), 1) << early->Output();
    EXPECT_EQ(Finished(late->Output()), 1) << late->Output();
    const std::string logs = ServerLogs();
    EXPECT_EQ(Count(logs, "sent to its match on 127.0.0.1:"), 1) << logs;
    EXPECT_EQ(Count(logs, "hosting a match with a player from another process"), 1) << logs;
    EXPECT_TRUE(AnyRedirectRecorded());
    // No ticket (nor any other 256-bit secret) in the servers' logs.
    EXPECT_FALSE(std::regex_search(logs, std::regex("[0-9a-f]{64}"))) << logs;
    ExpectConsistentRecords(1);
    auto db = ConnectPostgres(database_);
    const auto rated = db->Query("SELECT matches, rating FROM ratings ORDER BY player_id", {});
    ASSERT_EQ(rated.size(), 2u);
    for (const SqlRow& row : rated) {
        EXPECT_EQ(SqlInt(row.at(0)), 1);
        EXPECT_NE(SqlReal(row.at(1)), 1500.0);
    }
}

TEST_F(CrossProcessPairing, ManyBotsOnBothProcessesRecordEveryMatchOnce) {
    if (!UsePostgres()) {
        GTEST_SKIP() << "PostgreSQL's server programs are not installed";
    }
    const int first = StartServer(database_);
    const int second = StartServer(database_);
    WaitForDatabaseSessions();
    std::vector<std::unique_ptr<Program>> bots;
    // Odd crowds on each process, some joining later: the lone ones meet across.
    // Two matches each, so that ratings are carried from match to match, across processes.
    bots.push_back(StartBots(first, 5, 0, 2));
    bots.push_back(StartBots(second, 3, 10, 2));
    std::this_thread::sleep_for(2000ms);
    bots.push_back(StartBots(first, 3, 20, 2));
    bots.push_back(StartBots(second, 5, 30, 2));

    const auto deadline = Clock::now() + 280s;
    int finished = 0;
    for (auto& bot : bots) {
        const int status = bot->Wait(deadline);
        EXPECT_EQ(status, 0) << bot->Output();
        finished += std::max(0, Finished(bot->Output()));
    }
    // Each match is counted by both of its players. A crowd's last bot stops when nobody of
    // its own run is left to meet, so not every bot plays both matches.
    EXPECT_EQ(finished % 2, 0);
    EXPECT_GE(finished, 16);
    const std::string logs = ServerLogs();
    const int across = Count(logs, "hosting a match with a player from another process");
    EXPECT_GE(across, 2) << logs;
    std::printf("%d matches, %d of them across the processes\n", finished / 2, across);
    ExpectConsistentRecords(finished / 2);
}

TEST_F(CrossProcessPairing, WithSqliteNobodyIsRedirected) {
    const int port = StartServer("");
    auto early = StartBots(port, 1, 0);
    // Alone for longer than a player waits before it would go on a shared list.
    std::this_thread::sleep_for(2500ms);
    auto late = StartBots(port, 1, 1);
    const auto deadline = Clock::now() + 240s;
    EXPECT_EQ(early->Wait(deadline), 0) << early->Output();
    EXPECT_EQ(late->Wait(deadline), 0) << late->Output();
    EXPECT_EQ(Finished(early->Output()), 1);
    EXPECT_FALSE(AnyRedirectRecorded());
    const std::string logs = ServerLogs();
    EXPECT_EQ(Count(logs, "pairing"), 0) << logs;
    EXPECT_EQ(Count(logs, "sent to its match"), 0) << logs;
}

}  // namespace
