/*
 * Turns a disconnect reason into a short fixed text, a string literal that the caller must not
 * free.
 */
#include "platform/NetworkEndpoint.h"

const char* DisconnectReasonName(DisconnectReason reason) {
    // Without a default case, compilers can warn when a new reason has no text here.
    switch (reason) {
        case DisconnectReason::Closed:
            return "closed";
        case DisconnectReason::ConnectFailed:
            return "connect failed";
        case DisconnectReason::TimedOut:
            return "timed out";
        case DisconnectReason::WrongKey:
            return "wrong key";
        case DisconnectReason::HandshakeTimeout:
            return "handshake timeout";
        case DisconnectReason::ServerFull:
            return "server full";
        case DisconnectReason::TooManyFromAddress:
            return "too many peers from address";
        case DisconnectReason::Flooding:
            return "flooding";
        case DisconnectReason::ProtocolViolation:
            return "protocol violation";
        case DisconnectReason::ServerShutdown:
            return "server shutdown";
        case DisconnectReason::Refused:
            return "refused";
        case DisconnectReason::UnsupportedVersion:
            return "unsupported protocol version";
        case DisconnectReason::PacketTooLarge:
            return "packet too large";
    }
    // Reached by a number outside the enum, which a cast from the 32-bit disconnect data can
    // produce; 40, for example, gives "unknown".
    return "unknown";
}
