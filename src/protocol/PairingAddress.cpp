/*
 * Checks the form of host addresses and tickets and words the reasons for refusing a ticket. The
 * parser sets its two outputs after the last check, so a refused text leaves the caller's host and
 * port as they were.
 */
#include "protocol/PairingAddress.h"

#include <arpa/inet.h>

#include <charconv>

bool ParsePairingAddress(std::string_view text, std::string& host, int& port) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size() ||
        text.size() > 21) {
        return false;
    }
    const std::string_view portText = text.substr(colon + 1);
    int value = 0;
    const auto [end, ec] =
        std::from_chars(portText.data(), portText.data() + portText.size(), value);
    // from_chars stops at the first non-digit, so `end` must be the end of the text: "80x" parses
    // as 80 but is refused.
    if (ec != std::errc() || end != portText.data() + portText.size() || value < 1 ||
        value > 65535 || portText.front() == '+' || portText.front() == '0') {
        return false;
    }
    const std::string address(text.substr(0, colon));
    in_addr parsed{};
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1) {
        return false;
    }
    const std::uint32_t bits = ntohl(parsed.s_addr);
    // Neither "any", the broadcast nor a multicast group reaches one server.
    if (bits == 0 || bits == 0xFFFFFFFFu || (bits >> 28) == 0xE) {
        return false;
    }
    host = address;
    port = value;
    return true;
}

bool IsWellFormedTicket(std::string_view ticket) {
    if (ticket.size() != kTicketHexDigits) {
        return false;
    }
    for (const char c : ticket) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

const char* TicketRefusalDetail(TicketRefusal refusal) {
    switch (refusal) {
        case TicketRefusal::None:
            return "";
        case TicketRefusal::Invalid:
            return "the ticket is not valid here";
        case TicketRefusal::Expired:
            return "the ticket has expired";
        case TicketRefusal::Used:
            return "the ticket was already used";
        case TicketRefusal::OpponentGone:
            return "the opponent is no longer waiting";
        case TicketRefusal::Unavailable:
            return "the server cannot check the ticket now";
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return "";
}
