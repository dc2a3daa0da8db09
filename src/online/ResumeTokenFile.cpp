/*
 * Stores one resume entry as a line of four fields separated by spaces and reads it back. Save and
 * Load must agree on the order of the fields, and both check the token with ValidToken. Failures
 * are returned, not thrown as file errors, and most are logged.
 */
#include "online/ResumeTokenFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/Log.h"

bool ResumeTokenFile::ValidToken(const std::string& token) {
    if (token.size() != 32) {
        return false;
    }
    for (char c : token) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

std::optional<ResumeTokenFile::Entry> ResumeTokenFile::Load() const {
    std::ifstream in(path_);
    if (!in) {
        return std::nullopt;
    }
    Entry entry;
    std::string rest;
    // A fifth field makes the file unusable, while the final newline is skipped as whitespace.
    if (!(in >> entry.host >> entry.port >> entry.gameId >> entry.token) || (in >> rest) ||
        !ValidToken(entry.token) || entry.port < 1 || entry.port > 65535) {
        Log::Warning("online: the resume token file is not usable; it is ignored");
        return std::nullopt;
    }
    return entry;
}

bool ResumeTokenFile::Save(const Entry& entry) const {
    // Load splits at whitespace, so a host such as "my host" would put "host" where the port
    // belongs.
    if (!ValidToken(entry.token) || entry.host.empty() ||
        entry.host.find_first_of(" \t\r\n") != std::string::npos) {
        return false;
    }
    std::ostringstream line;
    line << entry.host << ' ' << entry.port << ' ' << entry.gameId << ' ' << entry.token << '\n';
    const std::string text = line.str();
    // Written beside and renamed over, so a crash leaves the old file or the new one.
    const std::filesystem::path temp = path_.string() + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        Log::Warning("online: cannot write " + temp.string());
        return false;
    }
    // The mode given to open counts only when the file is created, so fchmod also covers a
    // leftover temporary file, before the token is written. A short write counts as failure.
    bool ok = ::fchmod(fd, 0600) == 0 &&
              ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // close stands first so that it runs even when an earlier step failed.
    ok = (::close(fd) == 0) && ok;
    std::error_code error;
    if (ok) {
        std::filesystem::rename(temp, path_, error);
    }
    if (!ok || error) {
        std::filesystem::remove(temp, error);
        Log::Warning("online: cannot write " + path_.string());
        return false;
    }
    return true;
}

void ResumeTokenFile::Remove() const {
    std::error_code error;
    // With the error_code overload, a file that cannot be removed raises no exception.
    std::filesystem::remove(path_, error);
}
