/*
 * Keeps the player's identity token in memory and, when a folder is given, in a file there. The
 * constructor loads a token from an earlier run, and Adopt takes a new one and replaces the file.
 * Both accept a token only through ValidToken, so what is written can be read back.
 */
#include "online/OnlineIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <system_error>

#include "platform/Log.h"

OnlineIdentity::OnlineIdentity(std::filesystem::path folder) : folder_(std::move(folder)) {
    if (folder_.empty()) {
        return;
    }
    std::ifstream in(Path());
    if (!in) {
        return;
    }
    std::string token;
    std::string rest;
    // Exactly one word is accepted; a second one makes the whole file unusable, while the newline
    // that Adopt writes is skipped as white space.
    if (!(in >> token) || (in >> rest) || !ValidToken(token)) {
        Log::Warning("online: the identity file is not usable; a new identity will be asked for");
        return;
    }
    token_ = token;
}

bool OnlineIdentity::ValidToken(const std::string& token) {
    if (token.size() != 64) {
        return false;
    }
    for (char c : token) {
        // Lower-case hexadecimal only; "A" to "F" are refused.
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

std::filesystem::path OnlineIdentity::Path() const {
    return folder_.empty() ? std::filesystem::path() : folder_ / kFileName;
}

// False has two meanings: an invalid token changes nothing, but after a failed write the new token
// is already in use in memory while the file keeps the old one.
bool OnlineIdentity::Adopt(const std::string& token) {
    if (!ValidToken(token)) {
        return false;
    }
    token_ = token;
    if (folder_.empty()) {
        return true;
    }
    const std::string text = token + '\n';
    const std::filesystem::path path = Path();
    // Written beside and renamed over, so a crash leaves the old file or the new one.
    const std::filesystem::path temp = path.string() + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        Log::Warning("online: cannot write " + temp.string());
        return false;
    }
    // The mode given to open counts only for a newly created file, so a leftover temporary file
    // needs fchmod. A short write counts as failure, and fsync puts the contents on disk before
    // the rename.
    bool ok = ::fchmod(fd, 0600) == 0 &&
              ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
              ::fsync(fd) == 0;
    // close stands first so that it runs even after a failure.
    ok = (::close(fd) == 0) && ok;
    std::error_code error;
    if (ok) {
        std::filesystem::rename(temp, path, error);
    }
    if (!ok || error) {
        std::filesystem::remove(temp, error);
        Log::Warning("online: cannot write " + path.string());
        return false;
    }
    return true;
}
