#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "backends/enet/AddressKey.h"

// The stateless cookie a client fetches before its ENet connect (docs/protocol.md, "Transport,
// protocol 2"). The request and the answer start like an unconnected ENet datagram whose first
// command is number 0, which ENet never sends and every ENet host ignores; the request is
// padded to the size of an ENet connect datagram, so the answer is always smaller than what
// asked for it.
namespace ConnectCookie {

constexpr std::size_t RequestBytes = 52;
constexpr std::size_t AnswerBytes = 16;
using Request = std::array<std::uint8_t, RequestBytes>;
using Answer = std::array<std::uint8_t, AnswerBytes>;

// The nonce is the client's own: an answer that does not echo it is not for this client.
Request MakeRequest(std::uint32_t nonce);
Answer MakeAnswer(std::uint32_t nonce, std::uint32_t cookie);
// The nonce of a well-formed request (at least RequestBytes long), else nothing.
std::optional<std::uint32_t> ParseRequest(std::span<const std::uint8_t> datagram);
struct Parsed {
    std::uint32_t nonce = 0;
    std::uint32_t cookie = 0;
};
std::optional<Parsed> ParseAnswer(std::span<const std::uint8_t> datagram);

}  // namespace ConnectCookie

// Issues and checks cookies: 32 bits of keyed BLAKE2b over the source address, port and a
// 30-second time bucket, under a key drawn at random when the jar is made. A cookie is
// accepted in its own bucket and the next one, so it lives 30 to 60 seconds.
class CookieJar {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds BucketLength{30};

    // A random secret. False from Ready() when the system's random source failed.
    CookieJar();
    // A fixed secret, for tests.
    explicit CookieJar(const std::array<std::uint8_t, 32>& secret, Clock::time_point epoch);

    bool Ready() const { return ready_; }
    std::uint32_t Issue(const AddressKey& address, std::uint16_t port, Clock::time_point now) const;
    bool Check(const AddressKey& address, std::uint16_t port, std::uint32_t cookie,
               Clock::time_point now) const;

  private:
    std::uint32_t Compute(const AddressKey& address, std::uint16_t port, std::int64_t bucket) const;
    std::int64_t Bucket(Clock::time_point now) const;

    std::array<std::uint8_t, 32> secret_{};
    Clock::time_point epoch_;
    bool ready_ = false;
};
