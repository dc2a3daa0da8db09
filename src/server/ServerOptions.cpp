#include "server/ServerOptions.h"

#include <arpa/inet.h>

#include <charconv>

namespace {

bool ParseInt(const std::string& text, long long low, long long high, long long& out) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace

const char* ServerOptions::Usage() {
    return "Usage: tolvena-server [options]\n"
           "  --bind ADDRESS       IPv4 address to listen on (default 0.0.0.0)\n"
           "  --port N             UDP port, 1-65535 (default 15500)\n"
           "  --key KEY            connection key clients must present\n"
           "  --config FILE        deployment config (JSON) holding connectionKey\n"
           "  --max-peers N        connections allowed at once, 2-4095 (default 256)\n"
           "  --peers-per-address N  connections allowed from one IP address (default 4)\n"
           "  --turn-seconds N     time limit of a turn, 10-600 (default 60)\n"
           "  --batch-us N         longest wait, in microseconds, to serve network traffic in\n"
           "                       batches, 0-20000 (default 1000); less latency, more CPU\n"
           "  --stats-seconds N    log traffic figures every N seconds, 0-86400 (default 0: off)\n"
           "  --log-level LEVEL    debug, info, warning, error or off (default info)\n"
           "  --seed N             repeatable decks (tests only)\n"
           "  --help               this text\n"
           "  --version            show the version\n"
           "Without --key or --config the deployment config's default key is used.\n";
}

ServerOptions::Parse ServerOptions::FromArguments(const std::vector<std::string>& args,
                                                  ServerOptions& options, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::optional<std::string> inlineValue;
        if (const auto eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = flag.substr(eq + 1);
            flag = flag.substr(0, eq);
        }
        if (flag == "--help" || flag == "-h") {
            return Parse::Help;
        }
        if (flag == "--version") {
            return Parse::Version;
        }
        auto value = [&](std::string& out) {
            if (inlineValue) {
                out = *inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) {
                error = flag + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string text;
        long long number = 0;
        if (flag == "--bind") {
            if (!value(text)) {
                return Parse::Error;
            }
            in_addr parsed{};
            if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) {
                error = "--bind must be an IPv4 address such as 0.0.0.0";
                return Parse::Error;
            }
            options.bindAddress = text;
        } else if (flag == "--port") {
            if (!value(text) || !ParseInt(text, 1, 65535, number)) {
                error = error.empty() ? "--port must be a number from 1 to 65535" : error;
                return Parse::Error;
            }
            options.port = static_cast<int>(number);
        } else if (flag == "--key") {
            if (!value(text)) {
                return Parse::Error;
            }
            if (text.empty() || text.size() > 65534) {
                error = "--key must not be empty";
                return Parse::Error;
            }
            options.key = text;
        } else if (flag == "--config") {
            if (!value(text)) {
                return Parse::Error;
            }
            options.configPath = text;
        } else if (flag == "--max-peers") {
            if (!value(text) || !ParseInt(text, 2, 4095, number)) {
                error = error.empty() ? "--max-peers must be a number from 2 to 4095" : error;
                return Parse::Error;
            }
            options.maxPeers = static_cast<int>(number);
        } else if (flag == "--peers-per-address") {
            if (!value(text) || !ParseInt(text, 1, 4095, number)) {
                error =
                    error.empty() ? "--peers-per-address must be a number from 1 to 4095" : error;
                return Parse::Error;
            }
            options.peersPerAddress = static_cast<int>(number);
        } else if (flag == "--turn-seconds") {
            if (!value(text) || !ParseInt(text, 10, 600, number)) {
                error = error.empty() ? "--turn-seconds must be a number from 10 to 600" : error;
                return Parse::Error;
            }
            options.turnSeconds = static_cast<int>(number);
        } else if (flag == "--batch-us") {
            if (!value(text) || !ParseInt(text, 0, 20000, number)) {
                error = error.empty() ? "--batch-us must be a number from 0 to 20000" : error;
                return Parse::Error;
            }
            options.batchMicroseconds = static_cast<int>(number);
        } else if (flag == "--stats-seconds") {
            if (!value(text) || !ParseInt(text, 0, 86400, number)) {
                error = error.empty() ? "--stats-seconds must be a number from 0 to 86400" : error;
                return Parse::Error;
            }
            options.statsSeconds = static_cast<int>(number);
        } else if (flag == "--log-level") {
            if (!value(text)) {
                return Parse::Error;
            }
            if (!Log::ParseLevel(text, options.logLevel)) {
                error = "--log-level must be debug, info, warning, error or off";
                return Parse::Error;
            }
        } else if (flag == "--seed") {
            if (!value(text) || !ParseInt(text, 0, INT64_MAX, number)) {
                error = error.empty() ? "--seed must be a non-negative number" : error;
                return Parse::Error;
            }
            options.seed = static_cast<std::uint64_t>(number);
        } else {
            error = "unknown option " + flag;
            return Parse::Error;
        }
    }
    if (options.key && options.configPath) {
        error = "give either --key or --config, not both";
        return Parse::Error;
    }
    return Parse::Run;
}
