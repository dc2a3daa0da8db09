#pragma once

#include <string>
#include <string_view>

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
    static std::string Hash(std::string_view token);
    // Whether `hash` has the form Hash gives.
    static bool IsHash(std::string_view hash);
};
