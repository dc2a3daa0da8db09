/*
 * Stores decided matches as lines of JSON and turns those lines back into records. Append opens
 * the file on first use, keeps the descriptor in fd_ for later calls and syncs after each write;
 * Read opens the path on its own and sorts the lines into matches and unreadable ones. Rewrite
 * puts another file behind the same path, or none, so it drops fd_ first and the next Append opens
 * the path afresh. ToJson and FromJson define the line format and have to change together.
 */
#include "records/ResultJournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace {

using nlohmann::json;

// The message takes its cause from errno, so nothing that may change errno should run between the
// failing call and this one.
[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path) {
    throw std::runtime_error(what + " " + path.string() + ": " + std::strerror(errno));
}

// A single write may take only part of the text, so the loop goes on from what was accepted: of
// 100 bytes with 60 taken, the next call starts at offset 60 with 40 left. A call interrupted by a
// signal is repeated from the same offset.
void WriteAll(int fd, const std::string& text, const std::filesystem::path& path) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            Fail("cannot write", path);
        }
        done += static_cast<std::size_t>(n);
    }
}

// O_APPEND makes each write land at the current end of the file. The mode counts only when the
// file is created; an existing file keeps its own.
int OpenForAppend(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        Fail("cannot open", path);
    }
    return fd;
}

// On POSIX systems, syncing a file need not make its directory entry durable, so the folder is
// synced after a file is created, renamed or removed. This is best effort: a folder that cannot be
// opened is passed over without an error. A bare file name has no parent path and stands for the
// current folder.
void SyncFolder(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Whether the file is empty, absent or ends its last line: a crash may leave half a line.
bool EndsALine(const std::filesystem::path& path) {
    // Opened at the end, so tellg gives the size; an empty file gives 0, and the seek below to one
    // byte before the end would fail on it.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in || in.tellg() <= 0) {
        return true;
    }
    in.seekg(-1, std::ios::end);
    return in.get() == '\n';
}

}  // namespace

ResultJournal::ResultJournal(std::filesystem::path path) : path_(std::move(path)) {}

ResultJournal::~ResultJournal() {
    Close();
}

void ResultJournal::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void ResultJournal::Append(const MatchRecord& match) {
    Append(std::span<const MatchRecord>(&match, 1));
}

void ResultJournal::Append(std::span<const MatchRecord> matches) {
    if (matches.empty()) {
        return;
    }
    std::string lines;
    for (const MatchRecord& match : matches) {
        lines += ToJson(match) + "\n";
    }
    if (fd_ < 0) {
        // A leading newline closes a half-written last line. Without it the first new record would
        // be glued to the torn piece and both would be unreadable; with it, Read reports the piece
        // alone. The check is made only when the file is opened.
        if (!EndsALine(path_)) {
            lines.insert(lines.begin(), '\n');
        }
        fd_ = OpenForAppend(path_);
        SyncFolder(path_);
    }
    WriteAll(fd_, lines, path_);
    if (::fsync(fd_) != 0) {
        Fail("cannot sync", path_);
    }
}

ResultJournal::Contents ResultJournal::Read() const {
    Contents contents;
    std::ifstream in(path_);
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines carry no record and do not count as unreadable.
        if (line.empty()) {
            continue;
        }
        if (auto match = FromJson(line)) {
            contents.matches.push_back(std::move(*match));
        } else {
            contents.unreadable.push_back(line);
        }
    }
    return contents;
}

void ResultJournal::Rewrite(const std::vector<MatchRecord>& pending) {
    Close();
    if (pending.empty()) {
        std::error_code ec;
        // Removing a file that does not exist sets no error, so clearing an absent journal
        // succeeds.
        std::filesystem::remove(path_, ec);
        if (ec) {
            throw std::runtime_error("cannot remove " + path_.string() + ": " + ec.message());
        }
        SyncFolder(path_);
        return;
    }
    // The temporary file lies in the same folder, so the rename stays within one file system and
    // swaps the files in one step. O_TRUNC discards what an earlier interrupted run left under
    // that name.
    std::filesystem::path temporary = path_;
    temporary += ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        Fail("cannot open", temporary);
    }
    std::string text;
    for (const MatchRecord& match : pending) {
        text += ToJson(match) + "\n";
    }
    try {
        WriteAll(fd, text, temporary);
        // The contents are synced before the rename, so the journal's name is never given to data
        // that has not reached the disk.
        if (::fsync(fd) != 0) {
            Fail("cannot sync", temporary);
        }
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    ::close(fd);
    if (::rename(temporary.c_str(), path_.c_str()) != 0) {
        ::unlink(temporary.c_str());
        Fail("cannot replace", path_);
    }
    SyncFolder(path_);
}

std::string ResultJournal::ToJson(const MatchRecord& match) {
    json rounds = json::array();
    for (const RoundRecord& round : match.rounds) {
        rounds.push_back({{"points", round.points},
                          {"close", round.close ? json(CloseKindName(*round.close)) : json()},
                          {"closer", round.closer},
                          {"deck", round.deckCommitment}});
    }
    const json line = {{"id", match.id},
                       {"players", match.players},
                       {"result", MatchResultName(match.result)},
                       {"ending", MatchEndingName(match.ending)},
                       {"endedAt", match.endedAt},
                       {"rounds", rounds}};
    return line.dump();
}

std::optional<MatchRecord> ResultJournal::FromJson(const std::string& line) {
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // and fails the next test. Missing keys and wrong types throw later and end in the catch, so a
    // bad line gives nullopt rather than an exception.
    const json j = json::parse(line, nullptr, false);
    if (!j.is_object()) {
        return std::nullopt;
    }
    try {
        MatchRecord match;
        match.id = j.at("id").get<std::string>();
        match.players = j.at("players").get<std::array<PlayerId, 2>>();
        const auto result = ParseMatchResult(j.at("result").get<std::string>());
        const auto ending = ParseMatchEnding(j.at("ending").get<std::string>());
        if (!result || !ending) {
            return std::nullopt;
        }
        match.result = *result;
        match.ending = *ending;
        match.endedAt = j.at("endedAt").get<std::int64_t>();
        for (const json& r : j.at("rounds")) {
            RoundRecord round;
            round.points = r.at("points").get<std::array<int, 2>>();
            // A null close means the round ended without one. A name ParseCloseKind does not know
            // rejects the whole match, so it is not mistaken for a round without a close.
            if (!r.at("close").is_null()) {
                round.close = ParseCloseKind(r.at("close").get<std::string>());
                if (!round.close) {
                    return std::nullopt;
                }
            }
            round.closer = r.at("closer").get<int>();
            round.deckCommitment = r.at("deck").get<std::string>();
            match.rounds.push_back(std::move(round));
        }
        return match;
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

void AppendSyncedLine(const std::filesystem::path& path, const std::string& line) {
    const int fd = OpenForAppend(path);
    try {
        WriteAll(fd, line + "\n", path);
        if (::fsync(fd) != 0) {
            Fail("cannot sync", path);
        }
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
}
