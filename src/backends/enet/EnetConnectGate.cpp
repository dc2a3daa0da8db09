#include "backends/enet/EnetConnectGate.h"

#include <enet/enet.h>

#include <cstddef>

namespace {

std::uint16_t Read16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

std::uint32_t Read32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return (static_cast<std::uint32_t>(bytes[at]) << 24) |
           (static_cast<std::uint32_t>(bytes[at + 1]) << 16) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 8) | bytes[at + 3];
}

constexpr std::size_t kConnectBytes = sizeof(ENetProtocolConnect);
constexpr std::size_t kShortHeader = offsetof(ENetProtocolHeader, sentTime);
static_assert(kConnectBytes == 48 && kShortHeader == 2 && sizeof(ENetProtocolHeader) == 4);

}  // namespace

EnetConnectGate::Decision EnetConnectGate::Inspect(std::span<const std::uint8_t> datagram) const {
    if (datagram.size() < kShortHeader) {
        return {Verdict::Drop, 0};
    }
    const std::uint16_t word = Read16(datagram, 0);
    const auto peerId = static_cast<std::uint16_t>(
        word & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK));
    if (peerId != ENET_PROTOCOL_MAXIMUM_PEER_ID) {
        // Addressed to a peer slot: ENet checks the slot's state, address and session itself.
        return {Verdict::Pass, 0};
    }
    if ((word & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) != 0) {
        return {Verdict::Drop, 0};  // the server has no decompressor
    }
    const std::size_t header = (word & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0
                                   ? sizeof(ENetProtocolHeader)
                                   : kShortHeader;
    if (datagram.size() < header + kConnectBytes) {
        return {Verdict::Drop, 0};
    }
    const std::span<const std::uint8_t> command = datagram.subspan(header);
    if ((command[0] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT) {
        return {Verdict::Drop, 0};  // only a connect is taken from an unknown sender
    }
    const std::uint16_t clientPeer = Read16(command, offsetof(ENetProtocolConnect, outgoingPeerID));
    if (Read32(command, offsetof(ENetProtocolConnect, data)) != keyHash_) {
        return {Verdict::Refuse, clientPeer};
    }
    return {Verdict::Pass, clientPeer};
}

EnetConnectGate::Refusal EnetConnectGate::RefusalFor(std::uint16_t clientPeerId,
                                                     std::uint32_t reason) {
    // A connecting ENet host takes a disconnect addressed to its peer id (no session check
    // before the connection is verified) and reports it with the data as the reason.
    const auto id = static_cast<std::uint16_t>(clientPeerId & ENET_PROTOCOL_MAXIMUM_PEER_ID);
    return Refusal{
        static_cast<std::uint8_t>(id >> 8),
        static_cast<std::uint8_t>(id & 0xFF),
        static_cast<std::uint8_t>(static_cast<unsigned>(ENET_PROTOCOL_COMMAND_DISCONNECT) |
                                  static_cast<unsigned>(ENET_PROTOCOL_COMMAND_FLAG_UNSEQUENCED)),
        0xFF,  // channel: the connection itself
        0,
        0,  // reliable sequence number: unused for an unsequenced command
        static_cast<std::uint8_t>(reason >> 24),
        static_cast<std::uint8_t>(reason >> 16),
        static_cast<std::uint8_t>(reason >> 8),
        static_cast<std::uint8_t>(reason),
    };
}
