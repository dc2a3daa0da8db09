#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// Settings of the deployment that are not in the preference store: where the game server is,
// the key it admits clients with, the ad service's identifiers and the privacy-policy address.
//
// Read from an optional JSON object, config.json in the data directory (or a path given on the
// command line), whose entries override the defaults below; command-line flags can override an
// entry by name with SetFromText. An unknown entry, or one of the wrong type or form, is logged
// and the default kept. The connection key is a secret: it never appears in a log line.
//
//   entry                   type    form                                 default
//   serverName              text    256 bytes, no control characters     "Tolvena"
//   serverAddress           text    IPv4 address or host name            "127.0.0.1"
//   serverPort              int     1 to 65535                           15500
//   connectionKey           text    1 to 65534 bytes                     "tolvenaclavé"
//   adAppKey                text    9 digits or lower-case letters       "tolvena01"
//   onlineAdAppKey          text    9 digits                             "100000001"
//   interstitialAdUnitId    text    16 digits or lower-case letters      "tolvenainterst01"
//   bannerAdUnitId          text    16 digits or lower-case letters      "tolvenabanner001"
//   rewardedVideoAdUnitId   text    16 digits or lower-case letters      "tolvenarewarded1"
//   privacyPolicyUrl        text    http:// or https:// address "https://tolvena.example/privacy"
//
// Example config.json:
//   {"serverAddress": "203.0.113.7", "connectionKey": "mysecretclave"}
class DeploymentConfig {
  public:
    static constexpr const char* kFileName = "config.json";

    std::string serverName = "Tolvena";
    std::string serverAddress = "127.0.0.1";
    std::int32_t serverPort = 15500;
    std::string connectionKey = "tolvenaclav\xC3\xA9";
    std::string adAppKey = "tolvena01";
    std::string onlineAdAppKey = "100000001";
    std::string interstitialAdUnitId = "tolvenainterst01";
    std::string bannerAdUnitId = "tolvenabanner001";
    std::string rewardedVideoAdUnitId = "tolvenarewarded1";
    std::string privacyPolicyUrl = "https://tolvena.example/privacy";

    // dataDirectory/config.json when it exists, else the defaults.
    static DeploymentConfig LoadFromDataDirectory(const std::filesystem::path& dataDirectory);
    // The file at `path`. A missing file gives the defaults, logged as an error when
    // `required` (the path was asked for explicitly) and quietly otherwise.
    static DeploymentConfig LoadFile(const std::filesystem::path& path, bool required);
    // Entries of a JSON object in text form; `source` names it in log lines.
    static DeploymentConfig Parse(std::string_view json, std::string_view source);

    // Sets one entry from text, as given on a command line ("serverPort", "15501"). Returns
    // false, logs and keeps the value when the name is unknown or the text has the wrong form.
    bool SetFromText(std::string_view name, std::string_view text);

    // One line for logs, with the connection key hidden.
    std::string Describe() const;
};
