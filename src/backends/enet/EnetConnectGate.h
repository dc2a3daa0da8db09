#pragma once

#include <array>
#include <cstdint>
#include <span>

// Looks at every datagram the server receives before ENet does. ENet allocates a peer, answers
// and keeps state for every connect request it sees; the gate lets through only connect requests
// whose 32-bit data is the hash of the server's key, so that floods of requests with a wrong key
// or no key, and unconnected garbage, cost the server one read each and no peer slot.
class EnetConnectGate {
  public:
    enum class Verdict {
        Pass,    // not addressed to a new connection, or a connect with the right hash: ENet's
        Drop,    // unconnected traffic ENet would ignore anyway
        Refuse,  // a connect request with another hash: answer with a refusal, keep nothing
    };
    struct Decision {
        Verdict verdict = Verdict::Drop;
        // The requesting host's own id of its peer, which a refusal is addressed to.
        std::uint16_t clientPeerId = 0;
    };

    // The refusal datagram: an unsequenced ENet disconnect carrying the reason as its data.
    static constexpr std::size_t RefusalBytes = 10;
    using Refusal = std::array<std::uint8_t, RefusalBytes>;

    explicit EnetConnectGate(std::uint32_t keyHash) : keyHash_(keyHash) {}

    Decision Inspect(std::span<const std::uint8_t> datagram) const;
    static Refusal RefusalFor(std::uint16_t clientPeerId, std::uint32_t reason);

  private:
    std::uint32_t keyHash_;
};
