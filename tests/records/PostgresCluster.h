/*
 * Runs a private PostgreSQL server for tests that need a real one. Shared builds it once per
 * program through Init, which finds the programs, makes the folder and password, runs initdb and
 * starts the server. CreateDatabase then gives each caller an empty database and its connection
 * string. Stop and Start let a test take the server down and bring it back on the same port with
 * the same data. The shell commands go through Run, which adds the switch of user when the tests
 * run as root.
 */
#pragma once

#include <pwd.h>

#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "LoopbackPort.h"
#include "records/IdentityToken.h"

// A throw-away PostgreSQL cluster in a temporary folder, listening on 127.0.0.1 only on a free
// port, with a random password. As root it runs as the `postgres` user (initdb refuses root).
// Stopped and deleted with the object. Shared by the tests of one program.
class PostgresCluster {
  public:
    // The cluster of this test program, started at the first call; nullptr when PostgreSQL's
    // server programs are not installed or it would not start (`why` says which).
    static PostgresCluster* Shared(std::string& why) {
        // Declared before cluster because the initializer below writes to it. That initializer
        // runs once, so a failed start is not retried and later calls get nullptr with the same
        // reason.
        static std::string reason;
        static std::unique_ptr<PostgresCluster> cluster = [] {
            auto made = std::unique_ptr<PostgresCluster>(new PostgresCluster());
            if (!made->Init(reason)) {
                made.reset();
            }
            return made;
        }();
        why = reason;
        return cluster.get();
    }

    ~PostgresCluster() {
        // The server has to be down before its data folder is deleted.
        if (running_) {
            Stop();
        }
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    // A copy would stop the server and delete the folder a second time.
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // A new, empty database; its connection string.
    std::string CreateDatabase() {
        const std::string name = "records_" + std::to_string(++databases_);
        // CREATE DATABASE needs a connection to some existing database, and initdb always makes
        // one named postgres. If connecting fails, libpq takes the null result as an error, and
        // the caller gets an empty string.
        PGconn* conn = PQconnectdb(ConnectionString("postgres").c_str());
        PGresult* result = PQexec(conn, ("CREATE DATABASE " + name).c_str());
        const bool made = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        PQfinish(conn);
        return made ? ConnectionString(name) : "";
    }

    std::string ConnectionString(const std::string& database) const {
        // The password is a hex token, so it needs no escaping inside the URL.
        return "postgresql://tolvena:" + password_ + "@127.0.0.1:" + std::to_string(port_) + "/" +
               database;
    }

    bool Stop() {
        // Fast mode cuts off connected clients instead of waiting for them, and -w returns only
        // when the server is down. If pg_ctl fails, running_ stays true and the destructor tries
        // again.
        running_ = !Run(Bin("pg_ctl") + " -D " + Data() + " -m fast -w stop");
        return !running_;
    }
    bool Start() {
        // The port is kept from Init, so connection strings handed out earlier work again after a
        // restart. Turning fsync off saves time and risks only throw-away data.
        running_ = Run(Bin("pg_ctl") + " -D " + Data() + " -l " + Path("server.log") +
                       " -w -t 60 -o '-c listen_addresses=127.0.0.1 -p " + std::to_string(port_) +
                       " -k " + folder_.string() + " -c fsync=off' start");
        return running_;
    }

  private:
    PostgresCluster() = default;

    bool Init(std::string& why) {
        if (!FindBin()) {
            why = "the PostgreSQL server programs are not installed (Debian package postgresql)";
            return false;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "tolvena-pg-XXXXXX");
        // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) {
            why = "mkdtemp failed";
            return false;
        }
        folder_ = pattern;
        password_ = IdentityToken::Generate();
        const std::string pwfile = Path("password");
        std::ofstream(pwfile) << password_ << "\n";
        std::filesystem::permissions(
            pwfile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        if (::geteuid() == 0) {
            const passwd* user = ::getpwnam("postgres");
            if (user == nullptr) {
                user = ::getpwnam("nobody");
            }
            if (user == nullptr) {
                why = "no unprivileged user to run PostgreSQL as";
                return false;
            }
            runAs_ = std::string("runuser -u ") + user->pw_name + " -- ";
            // The other user must be able to create the data folder in here and to read the
            // password file, so both change owner before initdb runs.
            for (const auto& path : {folder_, std::filesystem::path(pwfile)}) {
                if (::chown(path.c_str(), user->pw_uid, user->pw_gid) != 0) {
                    why = "cannot hand " + path.string() + " to " + user->pw_name;
                    return false;
                }
            }
        }
        if (!Run(Bin("initdb") + " -D " + Data() + " -U tolvena -A scram-sha-256 --pwfile=" +
                 pwfile + " -E UTF8 --no-locale --no-sync > " + Path("initdb.log") + " 2>&1")) {
            why = "initdb failed (see " + Path("initdb.log") + ")";
            return false;
        }
        // Another program can take the free port before the server binds it, so up to five ports
        // are tried.
        for (int attempt = 0; attempt < 5 && !running_; ++attempt) {
            port_ = FreeLoopbackPort(SOCK_STREAM);
            Start();
        }
        if (!running_) {
            why = "the PostgreSQL server did not start (see " + Path("server.log") + ")";
        }
        return running_;
    }

    bool FindBin() {
        const std::filesystem::path root = "/usr/lib/postgresql";
        std::error_code ec;
        int best = 0;
        for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
            // Names that are no number give 0 and are skipped. Of 15 and 16 the newer wins, if it
            // has initdb. A missing root folder leaves the loop empty and the result false.
            const int version = std::atoi(entry.path().filename().c_str());
            if (version > best && std::filesystem::exists(entry.path() / "bin" / "initdb")) {
                best = version;
                bin_ = entry.path() / "bin";
            }
        }
        return best > 0;
    }

    bool Run(const std::string& command) const {
        // A command with its own redirection, like initdb with its log, is left as it is.
        const std::string quiet = command.find('>') == std::string::npos ? " > /dev/null 2>&1" : "";
        return std::system((runAs_ + command + quiet).c_str()) == 0;
    }
    std::string Bin(const char* program) const { return (bin_ / program).string(); }
    std::string Path(const char* name) const { return (folder_ / name).string(); }
    std::string Data() const { return Path("data"); }

    std::filesystem::path bin_;
    std::filesystem::path folder_;
    std::string runAs_;
    std::string password_;
    int port_ = 0;
    int databases_ = 0;
    bool running_ = false;
};
