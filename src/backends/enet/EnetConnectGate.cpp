#include "backends/enet/EnetConnectGate.h"

#include <enet/enet.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "backends/enet/ConnectCookie.h"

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

std::size_t HeaderBytes(std::uint16_t word) {
    return (word & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0 ? sizeof(ENetProtocolHeader)
                                                             : kShortHeader;
}

// Bytes of payload that follow a command of this number, read from its own header.
std::size_t PayloadBytes(unsigned command, std::span<const std::uint8_t> at) {
    switch (command) {
        case ENET_PROTOCOL_COMMAND_SEND_RELIABLE:
            return Read16(at, offsetof(ENetProtocolSendReliable, dataLength));
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE:
            return Read16(at, offsetof(ENetProtocolSendUnreliable, dataLength));
        case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED:
            return Read16(at, offsetof(ENetProtocolSendUnsequenced, dataLength));
        case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT:
            return Read16(at, offsetof(ENetProtocolSendFragment, dataLength));
        default:
            return 0;
    }
}

}  // namespace

EnetConnectGate::Datagram EnetConnectGate::Classify(std::span<const std::uint8_t> datagram) {
    Datagram out;
    if (datagram.size() < kShortHeader) {
        return out;
    }
    const std::uint16_t word = Read16(datagram, 0);
    const auto peerId = static_cast<std::uint16_t>(
        word & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK));
    if (peerId != ENET_PROTOCOL_MAXIMUM_PEER_ID) {
        out.kind = Kind::PeerTraffic;
        out.peerSlot = peerId;
        out.session = static_cast<std::uint8_t>((word & ENET_PROTOCOL_HEADER_SESSION_MASK) >>
                                                ENET_PROTOCOL_HEADER_SESSION_SHIFT);
        return out;
    }
    if (const auto nonce = ConnectCookie::ParseRequest(datagram)) {
        out.kind = Kind::CookieRequest;
        out.nonce = *nonce;
        return out;
    }
    if ((word & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) != 0) {
        return out;  // the server has no decompressor
    }
    const std::size_t header = HeaderBytes(word);
    if (datagram.size() < header + kConnectBytes) {
        return out;
    }
    const std::span<const std::uint8_t> command = datagram.subspan(header);
    if ((command[0] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT) {
        return out;  // only a connect is taken from an unknown sender
    }
    out.kind = Kind::Connect;
    out.clientPeerId = Read16(command, offsetof(ENetProtocolConnect, outgoingPeerID));
    // ENet writes the connection id as it holds it in memory, without a byte swap.
    std::memcpy(&out.connectId, command.data() + offsetof(ENetProtocolConnect, connectID),
                sizeof out.connectId);
    out.data = Read32(command, offsetof(ENetProtocolConnect, data));
    return out;
}

std::uint32_t EnetConnectGate::LargestFragmentedPacket(std::span<const std::uint8_t> datagram) {
    if (datagram.size() < kShortHeader) {
        return 0;
    }
    const std::uint16_t word = Read16(datagram, 0);
    if ((word & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) != 0) {
        return 0;  // ENet drops it: the server has no decompressor
    }
    std::uint32_t largest = 0;
    std::size_t at = HeaderBytes(word);
    // The same walk as ENet's: each command's size from its number, then its payload.
    while (at < datagram.size()) {
        const unsigned command = datagram[at] & ENET_PROTOCOL_COMMAND_MASK;
        if (command >= ENET_PROTOCOL_COMMAND_COUNT) {
            break;
        }
        const std::size_t size = enet_protocol_command_size(static_cast<enet_uint8>(command));
        if (size == 0 || at + size > datagram.size()) {
            break;
        }
        const std::span<const std::uint8_t> body = datagram.subspan(at);
        if (command == ENET_PROTOCOL_COMMAND_SEND_FRAGMENT ||
            command == ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT) {
            largest =
                std::max(largest, Read32(body, offsetof(ENetProtocolSendFragment, totalLength)));
        }
        at += size + PayloadBytes(command, body);
    }
    return largest;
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
