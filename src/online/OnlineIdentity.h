#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The player's lasting online identity: the secret token the server issued at the first
// connect, kept in the data folder (readable by its owner only) and presented at every later
// connect. Without a folder it lives in memory for the life of the object. The token is never
// logged.
class OnlineIdentity {
  public:
    static constexpr const char* kFileName = "identity-token";

    explicit OnlineIdentity(std::filesystem::path folder = {});

    // Whether `token` has the form the server issues: 64 lower-case hex digits.
    static bool ValidToken(const std::string& token);

    // The token to present: the kept one, or empty when there is none yet.
    const std::string& Token() const { return token_; }
    // Keeps a token the server issued; false when it is not one or cannot be written (it is
    // still presented for the rest of the session).
    bool Adopt(const std::string& token);
    std::filesystem::path Path() const;

  private:
    std::filesystem::path folder_;
    std::string token_;
};
