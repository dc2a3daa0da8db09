#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Log.h"

// Settings of the game server, from its command line.
struct ServerOptions {
    std::string bindAddress = "0.0.0.0";
    int port = 15500;
    // The connection key: from --key, else from the deployment config (--config FILE, or the
    // built-in default of the deployment config). A secret: never logged or printed.
    std::optional<std::string> key;
    std::optional<std::string> configPath;
    int maxPeers = 256;
    int peersPerAddress = 16;
    int connectBurst = 16;
    int turnSeconds = 60;
    // Whether clients that speak only protocol 1 are served.
    bool protocol1 = false;
    // How long a dropped protocol-2 player's seat is held.
    int graceSeconds = 60;
    // The shortest time between two service passes of the network host under traffic.
    int batchMicroseconds = 1000;
    // How often the traffic figures are logged (info level); 0 never.
    int statsSeconds = 0;
    LogLevel logLevel = LogLevel::Info;
    // Repeatable decks for tests; otherwise the decks come from the system's random device.
    std::optional<std::uint64_t> seed;
    // Where players, ratings and matches are kept: "sqlite:PATH" or a PostgreSQL connection
    // URI (may hold a password: never logged). None: a SQLite file in the data folder.
    std::optional<std::string> database;
    // The server's data folder (--data-dir, else $STATE_DIRECTORY, else DefaultDataDir).
    std::optional<std::string> dataDir;
    // "HOST:PORT" where clients reach this process (--public-address).
    std::optional<std::string> publicAddress;
    // The HTTP port of /metrics and /health; 0 serves none.
    int metricsPort = 0;
    std::string metricsAddress = "127.0.0.1";

    // Where other processes send the players of matches this one hosts: --public-address, else
    // the bound address and port; none when that is 0.0.0.0.
    std::optional<std::string> PairingAddress(int boundPort) const;

    static constexpr const char* DefaultDataDir = "tolvena-server-data";
    // The data folder to use: --data-dir, else the first folder of $STATE_DIRECTORY (set by
    // systemd's StateDirectory=), else DefaultDataDir in the working folder.
    std::string DataFolder() const;

    enum class Parse { Run, Help, Version, Error };

    // Parses the arguments after the program name. "--flag value" and "--flag=value" both
    // work. On Error, `error` holds a one-line message.
    static Parse FromArguments(const std::vector<std::string>& args, ServerOptions& options,
                               std::string& error);
    static const char* Usage();
};
