#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The hash of an identity token: what stores keep instead of the token. A type of its own, so
// that a token cannot reach a store by mistake.
class TokenHash {
  public:
    // A hash as IdentityToken::Hash writes it (64 lower-case hex digits), e.g. read back.
    static std::optional<TokenHash> FromHex(std::string_view hex);

    const std::string& Hex() const { return hex_; }
    bool operator==(const TokenHash&) const = default;

  private:
    friend class IdentityToken;
    explicit TokenHash(std::string hex) : hex_(std::move(hex)) {}

    std::string hex_;
};

// A player's identity without sign-up: the server issues a random secret token, the game keeps
// it and presents it on every connect. Stores keep only its hash, never the token.
class IdentityToken {
  public:
    static constexpr std::size_t kBytes = 32;

    // A new token: 256 random bits from libsodium, as 64 lower-case hex digits.
    static std::string Generate();
    // Whether `token` has the form Generate gives.
    static bool IsWellFormed(std::string_view token);
    // BLAKE2b-256 of the token (libsodium's crypto_generichash), as 64 lower-case hex digits.
    static TokenHash Hash(std::string_view token);
};
