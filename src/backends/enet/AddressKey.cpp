/*
 * Converts IP addresses to and from a 16-byte key and hashes that key for table lookup.
 */
#include "backends/enet/AddressKey.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

AddressKey AddressKey::FromIpv4(std::uint32_t networkOrder) {
    AddressKey key;
    key.bytes[10] = 0xFF;
    key.bytes[11] = 0xFF;
    std::memcpy(key.bytes.data() + 12, &networkOrder, 4);
    return key;
}

bool AddressKey::IsIpv4() const {
    // Ten zero bytes are not enough: ::1 has them too, but lacks the two 0xFF bytes that mark a
    // mapped IPv4 address.
    for (std::size_t i = 0; i < 10; ++i) {
        if (bytes[i] != 0) {
            return false;
        }
    }
    return bytes[10] == 0xFF && bytes[11] == 0xFF;
}

std::string AddressKey::Text() const {
    char text[INET6_ADDRSTRLEN] = {0};
    const bool ok = IsIpv4() ? inet_ntop(AF_INET, bytes.data() + 12, text, sizeof text) != nullptr
                             : inet_ntop(AF_INET6, bytes.data(), text, sizeof text) != nullptr;
    return ok ? std::string(text) : std::string("?");
}

std::size_t AddressKeyHash::operator()(const AddressKey& key) const {
    // FNV-1a over the 16 bytes: the table only needs a spread, not secrecy (entries exist only
    // for addresses that answered a cookie).
    std::uint64_t hash = 1469598103934665603ull;
    for (const std::uint8_t byte : key.bytes) {
        hash = (hash ^ byte) * 1099511628211ull;
    }
    return static_cast<std::size_t>(hash);
}
