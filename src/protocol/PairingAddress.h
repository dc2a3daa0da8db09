#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "protocol/NetworkTags.h"

// "HOST:PORT" with an IPv4 address that names one host (not 0.0.0.0, the broadcast or a
// multicast group) and a port 1..65535; false otherwise. Addresses from other processes and
// from the wire are checked with it.
bool ParsePairingAddress(std::string_view text, std::string& host, int& port);

// A pairing ticket: 256 random bits as 64 lower-case hex digits.
inline constexpr std::size_t kTicketHexDigits = 64;
bool IsWellFormedTicket(std::string_view ticket);

// The English detail of a refusal, for logs.
const char* TicketRefusalDetail(TicketRefusal refusal);
