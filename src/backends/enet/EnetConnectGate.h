#pragma once

#include <array>
#include <cstdint>
#include <span>

// Reads every datagram the server receives before ENet does, so that the server can decide
// what reaches ENet: ENet allocates a peer, answers and keeps state for every connect request
// it sees. The gate only sorts and parses (the server host decides, with its cookies and its
// per-address records); what it reads costs no allocation.
class EnetConnectGate {
  public:
    enum class Kind {
        PeerTraffic,    // addressed to a peer slot: ENet checks the slot, address and session
        Junk,           // unconnected traffic ENet would ignore anyway
        CookieRequest,  // a client asking for its connect cookie
        Connect,        // an ENet connect request
    };
    struct Datagram {
        Kind kind = Kind::Junk;
        std::uint16_t peerSlot = 0;  // PeerTraffic: the slot and the header's session bits
        std::uint8_t session = 0;
        std::uint16_t clientPeerId = 0;  // Connect: the requesting host's own id of its peer
        std::uint32_t connectId = 0;     // Connect: ENet's connection id (as ENet's peer holds it)
        std::uint32_t data = 0;          // Connect: the 32-bit connect data
        std::uint32_t nonce = 0;         // CookieRequest: the client's nonce
    };

    // The refusal datagram: an unsequenced ENet disconnect carrying the reason as its data.
    static constexpr std::size_t RefusalBytes = 10;
    using Refusal = std::array<std::uint8_t, RefusalBytes>;

    static Datagram Classify(std::span<const std::uint8_t> datagram);
    static Refusal RefusalFor(std::uint16_t clientPeerId, std::uint32_t reason);
    // The largest total length a fragment command of this peer datagram announces (0 when it
    // carries none): the size of the packet being sent in fragments.
    static std::uint32_t LargestFragmentedPacket(std::span<const std::uint8_t> datagram);
};
