/*
 * Builds and parses the two cookie datagrams, and computes the cookies they carry. A client sends
 * a request with its nonce; the answer echoes the nonce and adds a cookie from CookieJar::Issue,
 * which Check later recomputes from the address, port and time instead of looking it up. Nothing
 * is stored per client, so Issue and Check must use the same jar, or one with the same secret and
 * epoch.
 */
#include "backends/enet/ConnectCookie.h"

#include <sodium.h>

#include <algorithm>

namespace {

// Peer id "none" (0x0FFF) without flags, then the command byte 0.
constexpr std::array<std::uint8_t, 3> kLead = {0x0F, 0xFF, 0x00};
constexpr std::array<std::uint8_t, 4> kMagic = {'T', 'L', 'V', 'K'};
constexpr std::uint8_t kRequestKind = 1;
constexpr std::uint8_t kAnswerKind = 2;
// The offsets follow from one another: lead at 0 to 2, magic at 3 to 6, kind at 7, nonce at 8 to
// 11, cookie at 12 to 15. The assertion below ties the end to the 16-byte answer.
constexpr std::size_t kKindAt = kLead.size() + kMagic.size();
constexpr std::size_t kNonceAt = kKindAt + 1;
constexpr std::size_t kCookieAt = kNonceAt + 4;
static_assert(kCookieAt + 4 == ConnectCookie::AnswerBytes);

void Put32(std::span<std::uint8_t> out, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        // Most significant byte first, whatever the host's order: 0x01020304 is written as 01 02
        // 03 04, and Get32 reads it back the same way.
        out[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

std::uint32_t Get32(std::span<const std::uint8_t> in, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = (value << 8) | in[at + i];
    }
    return value;
}

template <typename Bytes>
void PutLead(Bytes& out, std::uint8_t kind, std::uint32_t nonce) {
    std::copy(kLead.begin(), kLead.end(), out.begin());
    std::copy(kMagic.begin(), kMagic.end(), out.begin() + kLead.size());
    out[kKindAt] = kind;
    Put32(out, kNonceAt, nonce);
}

bool HasLead(std::span<const std::uint8_t> in, std::uint8_t kind) {
    // The size test must come first, since the comparisons after it read up to index 7. The nonce
    // and cookie lie beyond that, so callers check the full length themselves.
    return in.size() > kKindAt && std::equal(kLead.begin(), kLead.end(), in.begin()) &&
           std::equal(kMagic.begin(), kMagic.end(), in.begin() + kLead.size()) &&
           in[kKindAt] == kind;
}

}  // namespace

namespace ConnectCookie {

Request MakeRequest(std::uint32_t nonce) {
    // Zeroed first, so the padding after the nonce, bytes 12 to 51, goes out as zeros.
    Request out{};
    PutLead(out, kRequestKind, nonce);
    return out;
}

Answer MakeAnswer(std::uint32_t nonce, std::uint32_t cookie) {
    Answer out{};
    PutLead(out, kAnswerKind, nonce);
    Put32(out, kCookieAt, cookie);
    return out;
}

std::optional<std::uint32_t> ParseRequest(std::span<const std::uint8_t> datagram) {
    // A longer request is accepted and its tail ignored, whereas an answer must have its exact
    // length.
    if (datagram.size() < RequestBytes || !HasLead(datagram, kRequestKind)) {
        return std::nullopt;
    }
    return Get32(datagram, kNonceAt);
}

std::optional<Parsed> ParseAnswer(std::span<const std::uint8_t> datagram) {
    if (datagram.size() != AnswerBytes || !HasLead(datagram, kAnswerKind)) {
        return std::nullopt;
    }
    return Parsed{Get32(datagram, kNonceAt), Get32(datagram, kCookieAt)};
}

}  // namespace ConnectCookie

CookieJar::CookieJar() : epoch_(Clock::now()) {
    // sodium_init returns 1 when the library was already initialised, so only a negative result is
    // a failure.
    if (sodium_init() >= 0) {
        randombytes_buf(secret_.data(), secret_.size());
        ready_ = true;
    }
}

CookieJar::CookieJar(const std::array<std::uint8_t, 32>& secret, Clock::time_point epoch)
    : secret_(secret), epoch_(epoch), ready_(sodium_init() >= 0) {}

std::int64_t CookieJar::Bucket(Clock::time_point now) const {
    const auto since = std::chrono::duration_cast<std::chrono::seconds>(now - epoch_);
    // Floor division, so that a time before the epoch (tests) still has a bucket of its own.
    const std::int64_t length = BucketLength.count();
    const std::int64_t s = since.count();
    // With 30-second buckets, 65 s falls in bucket 2, -1 s and -30 s in bucket -1, and -31 s in
    // bucket -2. Plain division would put -1 s in bucket 0 together with +1 s.
    return s >= 0 ? s / length : -((-s + length - 1) / length);
}

std::uint32_t CookieJar::Compute(const AddressKey& address, std::uint16_t port,
                                 std::int64_t bucket) const {
    // The hashed input is the address at 0 to 15, the port at 16 and 17, and the bucket at 18 to
    // 25, low byte first. Changing this layout changes the cookies for the same secret.
    std::array<std::uint8_t, 16 + 2 + 8> input{};
    std::copy(address.bytes.begin(), address.bytes.end(), input.begin());
    input[16] = static_cast<std::uint8_t>(port >> 8);
    input[17] = static_cast<std::uint8_t>(port);
    const auto unsignedBucket = static_cast<std::uint64_t>(bucket);
    for (std::size_t i = 0; i < 8; ++i) {
        input[18 + i] = static_cast<std::uint8_t>(unsignedBucket >> (8 * i));
    }
    std::array<std::uint8_t, crypto_generichash_BYTES_MIN> out{};
    crypto_generichash(out.data(), out.size(), input.data(), input.size(), secret_.data(),
                       secret_.size());
    // Even the shortest digest libsodium offers is longer than a cookie, so only its first four
    // bytes are used.
    return Get32(out, 0);
}

std::uint32_t CookieJar::Issue(const AddressKey& address, std::uint16_t port,
                               Clock::time_point now) const {
    return Compute(address, port, Bucket(now));
}

bool CookieJar::Check(const AddressKey& address, std::uint16_t port, std::uint32_t cookie,
                      Clock::time_point now) const {
    if (!ready_) {
        return false;
    }
    const std::int64_t bucket = Bucket(now);
    // Both are computed, so the time taken does not tell which bucket matched.
    const bool current = Compute(address, port, bucket) == cookie;
    // A cookie issued 29 s after the epoch belongs to bucket 0 and still matches here at 59 s, in
    // bucket 1. At 60 s the buckets tried are 2 and 1, and it is refused.
    const bool previous = Compute(address, port, bucket - 1) == cookie;
    return current || previous;
}
