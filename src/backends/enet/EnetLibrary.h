#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// Process-wide ENet initialisation, counted so that any number of endpoints may live at once,
// and the handshake texts on channel 1 (docs/protocol.md, "Transport and handshake").
class EnetLibrary {
  public:
    static bool Acquire();
    static void Release();

    static constexpr unsigned char GameChannel = 0;
    static constexpr unsigned char HandshakeChannel = 1;
    static constexpr std::size_t ChannelCount = 2;
    static constexpr std::string_view Accepted = "accepted";
};
