#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// A peer's IP address in one family-neutral form: the 16 bytes of an IPv6 address, IPv4
// addresses mapped as ::ffff:a.b.c.d. The cookie and the per-address accounting key on it, so
// they need no change when the transport learns IPv6.
struct AddressKey {
    std::array<std::uint8_t, 16> bytes{};

    // An IPv4 address as ENet keeps it (network byte order in memory).
    static AddressKey FromIpv4(std::uint32_t networkOrder);
    static AddressKey FromIpv6(const std::array<std::uint8_t, 16>& address) { return {address}; }

    bool IsIpv4() const;
    // Dotted quad for IPv4, RFC 5952 text for IPv6 (for logs).
    std::string Text() const;

    bool operator==(const AddressKey&) const = default;
};

struct AddressKeyHash {
    std::size_t operator()(const AddressKey& key) const;
};
