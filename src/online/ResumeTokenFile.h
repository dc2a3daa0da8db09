#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// The resume token of a running online match, kept in the data folder so that the game takes
// its seat back after a lost connection or a restart. One line: server host, port, game id and
// token. The file is readable by its owner only.
class ResumeTokenFile {
  public:
    struct Entry {
        std::string host;
        int port = 0;
        std::int32_t gameId = 0;
        std::string token;  // 32 lowercase hex digits
    };

    explicit ResumeTokenFile(std::filesystem::path folder) : path_(folder / kFileName) {}

    static constexpr const char* kFileName = "resume-token";

    // Whether `token` has the form the server sends.
    static bool ValidToken(const std::string& token);

    // The entry, or none when there is no file or it is not one.
    std::optional<Entry> Load() const;
    bool Save(const Entry& entry) const;
    void Remove() const;
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};
