/*
 * Fills a ServerOptions from the command line, and later works out the folder and the address that
 * follow from it. FromArguments registers one handler per flag with CommandLine; a handler checks
 * its text and either stores the value and returns an empty string, or returns the message to
 * show. The rule that spans two flags is checked after the whole line has been parsed. DataFolder
 * and PairingAddress fill in their fallbacks when called, so they belong after a successful parse.
 */
#include "server/ServerOptions.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstdlib>
#include <type_traits>

#include "platform/CommandLine.h"
#include "protocol/PairingAddress.h"

namespace {

// Accepts the text only when all of it is one number within [low, high], and leaves `out`
// untouched otherwise. With the range 10 to 600, "60" gives 60, while "60s" stops before the s,
// "5" is below the range, and "" and "+60" hold nothing std::from_chars takes.
bool ParseInt(const std::string& text, long long low, long long high, long long& out) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // `ec` covers both a text without digits and a number too large for long long, so the range
    // test sees only a value that was really read.
    if (ec != std::errc() || ptr != end || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace

// The defaults and ranges in this text are written by hand. They repeat the initialisers of
// ServerOptions and the bounds in FromArguments, so a change to one has to be made in the other as
// well.
const char* ServerOptions::Usage() {
    return "Usage: tolvena-server [options]\n"
           "  --bind ADDRESS       IPv4 address to listen on (default 0.0.0.0)\n"
           "  --port N             UDP port, 1-65535 (default 15500)\n"
           "  --key KEY            connection key clients must present\n"
           "  --config FILE        deployment config (JSON) holding connectionKey\n"
           "  --max-peers N        connections allowed at once, 2-4095 (default 256)\n"
           "  --peers-per-address N  connections allowed from one IP address (default 16)\n"
           "  --connect-burst N    connect attempts from one IP address before it backs off,\n"
           "                       1-100000 (default 16; then one a second)\n"
           "  --turn-seconds N     time limit of a turn, 10-600 (default 60)\n"
           "  --protocol-1         also serve clients that speak only protocol 1 (they see the\n"
           "                       whole deck: not for a public server)\n"
           "  --grace-seconds N    how long a dropped player's seat is held, 0-600 (default 60)\n"
           "  --batch-us N         longest wait, in microseconds, to serve network traffic in\n"
           "                       batches, 0-20000 (default 1000); less latency, more CPU\n"
           "  --stats-seconds N    log traffic figures every N seconds, 0-86400 (default 0: off)\n"
           "  --log-level LEVEL    debug, info, warning, error or off (default info)\n"
           "  --seed N             repeatable decks (tests only)\n"
           "  --database SPEC      sqlite:PATH or postgresql://... (default: a SQLite file in\n"
           "                       the data folder)\n"
           "  --data-dir DIR       the server's data folder (default $STATE_DIRECTORY, else\n"
           "                       ./tolvena-server-data)\n"
           "  --public-address HOST:PORT  where clients reach this process, for pairing with\n"
           "                       other processes on the same PostgreSQL (default: --bind and\n"
           "                       --port)\n"
           "  --metrics-port N     serve /metrics and /health over HTTP, 0-65535 (default 0: off)\n"
           "  --metrics-address A  address of the metrics port (default 127.0.0.1)\n"
           "  --help               this text\n"
           "  --version            show the version\n"
           "Without --key or --config the deployment config's default key is used.\n";
}

// Accepted values go straight into `options`: a flag that is not given leaves its field as the
// caller had it, and after an Error some fields may already have changed. `error` is written only
// when the result is Parse::Error.
ServerOptions::Parse ServerOptions::FromArguments(const std::vector<std::string>& args,
                                                  ServerOptions& options, std::string& error) {
    CommandLine line("tolvena-server");
    line.AddVersion();
    // A whole number within [low, high] for `out`; the message names the flag, never the value.
    auto number = [&line](const std::string& flag, long long low, long long high, auto& out,
                          std::string message) {
        // The handler is called after `number` has returned, so the bounds and the message are
        // copied into it. `out` stays a reference to a field of `options`, which is where the
        // result must land.
        line.AddValue(flag, [low, high, &out, message](const std::string& text) -> std::string {
            long long value = 0;
            if (!ParseInt(text, low, high, value)) {
                return message;
            }
            // The cast loses nothing, because the largest bound passed below is 100000 and fits
            // the int fields.
            out = static_cast<std::remove_reference_t<decltype(out)>>(value);
            return "";
        });
    };
    line.AddValue("--bind", [&options](const std::string& text) -> std::string {
        in_addr parsed{};
        // inet_pton takes only dotted IPv4 text, so a host name such as localhost is refused. The
        // parsed form is discarded and the text itself is kept.
        if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) {
            return "--bind must be an IPv4 address such as 0.0.0.0";
        }
        options.bindAddress = text;
        return "";
    });
    number("--port", 1, 65535, options.port, "--port must be a number from 1 to 65535");
    line.AddValue("--key", [&options](const std::string& text) -> std::string {
        if (text.empty() || text.size() > 65534) {
            return "--key must not be empty";
        }
        options.key = text;
        return "";
    });
    // Only the path is stored; the file is not opened while parsing.
    line.AddValue("--config", [&options](const std::string& text) -> std::string {
        options.configPath = text;
        return "";
    });
    number("--max-peers", 2, 4095, options.maxPeers, "--max-peers must be a number from 2 to 4095");
    number("--peers-per-address", 1, 4095, options.peersPerAddress,
           "--peers-per-address must be a number from 1 to 4095");
    number("--connect-burst", 1, 100000, options.connectBurst,
           "--connect-burst must be a number from 1 to 100000");
    number("--turn-seconds", 10, 600, options.turnSeconds,
           "--turn-seconds must be a number from 10 to 600");
    line.AddFlag("--protocol-1", [&options] { options.protocol1 = true; });
    number("--grace-seconds", 0, 600, options.graceSeconds,
           "--grace-seconds must be a number from 0 to 600");
    number("--batch-us", 0, 20000, options.batchMicroseconds,
           "--batch-us must be a number from 0 to 20000");
    number("--stats-seconds", 0, 86400, options.statsSeconds,
           "--stats-seconds must be a number from 0 to 86400");
    // ParseLevel writes the level into the options itself, so nothing is left to assign on
    // success.
    line.AddValue("--log-level", [&options](const std::string& text) -> std::string {
        if (!Log::ParseLevel(text, options.logLevel)) {
            return "--log-level must be debug, info, warning, error or off";
        }
        return "";
    });
    line.AddValue("--seed", [&options](const std::string& text) -> std::string {
        long long value = 0;
        // ParseInt works in signed long long, so the highest seed is INT64_MAX although the field
        // is unsigned. Seed 0 is a real seed, distinct from giving none.
        if (!ParseInt(text, 0, INT64_MAX, value)) {
            return "--seed must be a non-negative number";
        }
        options.seed = static_cast<std::uint64_t>(value);
        return "";
    });

    line.AddValue("--database", [&options](const std::string& text) -> std::string {
        // Only the scheme is checked here; the rest of the text is stored as it came.
        if (!text.starts_with("sqlite:") && !text.starts_with("postgresql://") &&
            !text.starts_with("postgres://")) {
            return "--database must be sqlite:PATH or postgresql://...";
        }
        // The bare scheme passes the prefix test above, so it needs its own refusal.
        if (text == "sqlite:") {
            return "--database sqlite: needs a file name";
        }
        options.database = text;
        return "";
    });
    line.AddValue("--data-dir", [&options](const std::string& text) -> std::string {
        // DataFolder tests only whether a value is present, so an empty one would win over both
        // fallbacks.
        if (text.empty()) {
            return "--data-dir must not be empty";
        }
        options.dataDir = text;
        return "";
    });
    line.AddValue("--public-address", [&options](const std::string& text) -> std::string {
        std::string host;
        int port = 0;
        // Host and port are needed only for the check; the address is kept as text.
        if (!ParsePairingAddress(text, host, port)) {
            return "--public-address must be HOST:PORT with an IPv4 address such as "
                   "192.0.2.7:15500";
        }
        options.publicAddress = text;
        return "";
    });
    // Unlike --port, 0 is in range here, since it turns the HTTP port off.
    number("--metrics-port", 0, 65535, options.metricsPort,
           "--metrics-port must be a number from 0 to 65535");
    line.AddValue("--metrics-address", [&options](const std::string& text) -> std::string {
        in_addr parsed{};
        if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) {
            return "--metrics-address must be an IPv4 address such as 127.0.0.1";
        }
        options.metricsAddress = text;
        return "";
    });

    // Help and version return before the check on --key and --config, so they work together with
    // any accepted mix of those two.
    switch (line.Parse(args)) {
        case CommandLine::Outcome::Help:
            return Parse::Help;
        case CommandLine::Outcome::Version:
            return Parse::Version;
        case CommandLine::Outcome::Error:
            error = line.Error();
            return Parse::Error;
        case CommandLine::Outcome::Run:
            break;
    }
    // The flags may come in either order, so no single handler could decide this; it needs both
    // fields in their final state.
    if (options.key && options.configPath) {
        error = "give either --key or --config, not both";
        return Parse::Error;
    }
    return Parse::Run;
}

// The environment is read on each call and the result is not stored, so the answer follows
// STATE_DIRECTORY as it is at that moment.
std::string ServerOptions::DataFolder() const {
    if (dataDir) {
        return *dataDir;
    }
    // systemd lists the folders of StateDirectory= separated by colons.
    if (const char* state = std::getenv("STATE_DIRECTORY"); state != nullptr && *state != '\0') {
        const std::string folders(state);
        // "/var/lib/a:/var/lib/b" gives "/var/lib/a". Without a colon, find returns npos and
        // substr keeps the whole text.
        return folders.substr(0, folders.find(':'));
    }
    return DefaultDataDir;
}

// The caller passes the port it bound; the `port` field is not read. An address from
// --public-address is returned as it stands, because its handler has already checked the form.
std::optional<std::string> ServerOptions::PairingAddress(int boundPort) const {
    if (publicAddress) {
        return publicAddress;
    }
    const std::string bound = bindAddress + ":" + std::to_string(boundPort);
    std::string host;
    int port = 0;
    // The same parser that checks --public-address judges the bound address, so both sources obey
    // one rule. Its host and port results are not used.
    if (!ParsePairingAddress(bound, host, port)) {
        return std::nullopt;  // 0.0.0.0 names no address a client can reach
    }
    return bound;
}
