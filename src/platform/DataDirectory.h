#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The folder that holds settings.json, config.json and other per-user files:
//   1. the --data-dir override, when given;
//   2. else $XDG_DATA_HOME/tolvena/, when XDG_DATA_HOME is an absolute path;
//   3. else $HOME/.local/share/tolvena/ (HOME from the environment, else the user database).
//
// A program's start:
//     auto folder = DataDirectory::Prepare(dataDirFlag);
//     std::unique_ptr<PreferenceStore> store;
//     if (folder) store = std::make_unique<JsonPreferenceStore>(*folder);
//     else store = std::make_unique<MemoryPreferenceStore>();  // plays on, nothing persists
//     DeploymentConfig deployment =
//         !configFlag.empty() ? DeploymentConfig::LoadFile(configFlag, true)
//         : folder            ? DeploymentConfig::LoadFromDataDirectory(*folder)
//                             : DeploymentConfig{};
class DataDirectory {
  public:
    // Looks up an environment variable; nullopt when it is not set.
    using Environment = std::function<std::optional<std::string>(std::string_view name)>;

    static std::optional<std::string> ProcessEnvironment(std::string_view name);

    // The folder to use, without touching the disk; nullopt when there is no override and no
    // home folder can be found.
    static std::optional<std::filesystem::path> Locate(
        std::string_view overridePath, const Environment& environment = ProcessEnvironment);

    // Locate, then create the folder (and its parents) when missing. Logs and returns nullopt
    // when there is no folder or it cannot be created.
    static std::optional<std::filesystem::path> Prepare(
        std::string_view overridePath, const Environment& environment = ProcessEnvironment);
};
