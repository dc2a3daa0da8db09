#pragma once

#include <cstdint>
#include <string_view>

// Helpers for the connection key, shared by the transports. The key is a secret: these never
// log it.
class ConnectionKey {
  public:
    // A 32-bit hash of the key (FNV-1a over a fixed prefix and the key's bytes), sent with the
    // connect request so that a client with the wrong key is refused at once.
    static std::uint32_t Hash(std::string_view key);
    // Compares two keys in time that depends only on their lengths.
    static bool Matches(std::string_view presented, std::string_view expected);
};
