#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "records/RecordTypes.h"

// Decided matches not yet in the database, one JSON object a line in a local file. Each
// append reaches the disk (fsync) before it returns, so a crash loses nothing appended. Not
// thread-safe: its owner serialises the calls.
class ResultJournal {
  public:
    explicit ResultJournal(std::filesystem::path path);
    ~ResultJournal();
    ResultJournal(const ResultJournal&) = delete;
    ResultJournal& operator=(const ResultJournal&) = delete;

    // Throws std::runtime_error when the line cannot be written and synced.
    void Append(const MatchRecord& match);
    // Several lines in one write and one sync.
    void Append(std::span<const MatchRecord> matches);

    struct Contents {
        std::vector<MatchRecord> matches;
        std::vector<std::string> unreadable;  // lines that are not a match (a torn last line)
    };
    // What the file holds; an absent file holds nothing.
    Contents Read() const;

    // Replaces the file, all at once, by one that holds `pending` (none: no file). Throws
    // std::runtime_error on failure, leaving the old file.
    void Rewrite(const std::vector<MatchRecord>& pending);

    const std::filesystem::path& Path() const { return path_; }

    static std::string ToJson(const MatchRecord& match);
    static std::optional<MatchRecord> FromJson(const std::string& line);

  private:
    void Close();

    std::filesystem::path path_;
    int fd_ = -1;  // open for appending, once something was appended
};

// Appends `line` and a newline to the file at `path` (made with mode 0600) and syncs it.
// Throws std::runtime_error on failure.
void AppendSyncedLine(const std::filesystem::path& path, const std::string& line);
