/*
 * Chooses the per-user data folder and creates it on request. Locate only works out a path from
 * the override, the environment and, last, the user database; Prepare builds on it and is the part
 * that touches the folder and logs failures. The environment is passed in as a function, so the
 * lookup can run on other values than the process's own.
 */
#include "platform/DataDirectory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

#include "platform/Log.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kAppFolder = "tolvena";

std::optional<std::string> HomeFromUserDatabase() {
    // sysconf may give -1 for "no fixed limit"; 16384 bytes are used then.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        // pw_dir points into the local buffer, so the text has to be copied before returning.
        return std::string(found->pw_dir);
    }
    return std::nullopt;
}

}  // namespace

// A variable that is set but empty comes back as an empty string, not nullopt, which is why Locate
// tests for both.
std::optional<std::string> DataDirectory::ProcessEnvironment(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

std::optional<fs::path> DataDirectory::Locate(std::string_view overridePath,
                                              const Environment& environment) {
    // The override is used exactly as given; the application folder name is not appended to it.
    if (!overridePath.empty()) {
        return fs::path(overridePath);
    }
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (auto xdg = environment("XDG_DATA_HOME"); xdg && !xdg->empty() && xdg->front() == '/') {
        return fs::path(*xdg) / kAppFolder;
    }
    std::optional<std::string> home = environment("HOME");
    if (!home || home->empty()) {
        home = HomeFromUserDatabase();
    }
    if (!home || home->empty()) {
        return std::nullopt;
    }
    return fs::path(*home) / ".local" / "share" / kAppFolder;
}

std::optional<fs::path> DataDirectory::Prepare(std::string_view overridePath,
                                               const Environment& environment) {
    std::optional<fs::path> folder = Locate(overridePath, environment);
    if (!folder) {
        Log::Error("Data folder: no home folder found; pass --data-dir");
        return std::nullopt;
    }
    std::error_code ec;
    // With an error code this does not throw on a file system error, and a folder that already
    // exists is no error.
    fs::create_directories(*folder, ec);
    if (ec || !fs::is_directory(*folder, ec)) {
        Log::Error("Data folder: cannot use " + folder->string() +
                   (ec ? " (" + ec.message() + ")" : std::string(" (not a folder)")));
        return std::nullopt;
    }
    return folder;
}
