/*
 * Checks how connect cookies are issued, checked and packed into bytes, and how addresses become
 * keys, with no socket opened. Each time is passed in as an argument, so a minute of cookie life
 * is tested without waiting. Jar fixes the secret and Ipv4 parses the address, and both feed the
 * cookie test.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>

#include "backends/enet/AddressKey.h"
#include "backends/enet/ConnectCookie.h"

namespace {

using Clock = CookieJar::Clock;
using namespace std::chrono_literals;

// Sits 1000 hours past the clock's zero, so a case can step back to kEpoch - 1s without a negative
// time.
const Clock::time_point kEpoch = Clock::time_point{} + 1000h;

CookieJar Jar(std::uint8_t fill) {
    std::array<std::uint8_t, 32> secret{};
    secret.fill(fill);
    return CookieJar(secret, kEpoch);
}

// The result of inet_pton is not looked at: text that does not parse leaves host at 0, so pass
// valid dotted addresses.
AddressKey Ipv4(const char* text) {
    in_addr_t host = 0;
    inet_pton(AF_INET, text, &host);
    return AddressKey::FromIpv4(host);
}

// A cookie lives out its own 30 s bucket and the next one, and binds address and port.
TEST(ConnectCookie, ValidForItsSenderInItsBucketAndTheNext) {
    const CookieJar jar = Jar(1);
    const AddressKey address = Ipv4("127.0.3.9");
    // The last second of the first bucket, 0 to 29 s. The next bucket runs from 30 to 59 s, so the
    // cookie holds at 59 s and is refused at 60 s, 31 s after its issue.
    const auto issued = kEpoch + 29s;
    const std::uint32_t cookie = jar.Issue(address, 40000, issued);
    struct Case {
        const char* what;
        AddressKey address;
        std::uint16_t port;
        Clock::time_point at;
        bool valid;
    };
    std::array<std::uint8_t, 16> v6{};
    v6[0] = 0x20;
    v6[1] = 0x01;
    v6[15] = 9;
    const Case cases[] = {
        {"at once", address, 40000, issued, true},
        {"in the next bucket", address, 40000, kEpoch + 59s, true},
        {"two buckets on", address, 40000, kEpoch + 60s, false},
        {"before its bucket", address, 40000, kEpoch - 1s, false},
        {"another port", address, 40001, issued, false},
        {"another address", Ipv4("127.0.3.10"), 40000, issued, false},
        {"an IPv6 address", AddressKey::FromIpv6(v6), 40000, issued, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jar.Check(c.address, c.port, cookie, c.at), c.valid) << c.what;
    }
    EXPECT_FALSE(Jar(2).Check(address, 40000, cookie, issued)) << "another server's secret";
    EXPECT_NE(CookieJar().Issue(address, 40000, issued), CookieJar().Issue(address, 40000, issued))
        << "each jar draws its own secret";
}

TEST(ConnectCookie, AnswersAreSmallerThanRequestsAndParseOnlyAsThemselves) {
    // The server answers before it knows that the sender's address is real, so an answer must not
    // carry more bytes than the request that caused it.
    static_assert(ConnectCookie::AnswerBytes < ConnectCookie::RequestBytes);
    const ConnectCookie::Request request = ConnectCookie::MakeRequest(0x01020304);
    const ConnectCookie::Answer answer = ConnectCookie::MakeAnswer(0x01020304, 0xCAFEBABE);
    EXPECT_EQ(ConnectCookie::ParseRequest(request), std::optional<std::uint32_t>(0x01020304));
    const auto parsed = ConnectCookie::ParseAnswer(answer);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->nonce, 0x01020304u);
    EXPECT_EQ(parsed->cookie, 0xCAFEBABEu);
    EXPECT_FALSE(ConnectCookie::ParseRequest(answer).has_value());
    EXPECT_FALSE(ConnectCookie::ParseAnswer(request).has_value());
    // The bytes the protocol fixes: unconnected peer id, command 0, "TLVK", kind, nonce.
    const std::array<std::uint8_t, 12> lead = {0x0F, 0xFF, 0x00, 'T',  'L',  'V',
                                               'K',  0x01, 0x01, 0x02, 0x03, 0x04};
    EXPECT_TRUE(std::equal(lead.begin(), lead.end(), request.begin()));
    // Byte 7 is the kind, 1 for a request and 2 for an answer. The cookie follows the nonce in
    // bytes 12 to 15, high byte first, so 0xCAFEBABE starts with CA and ends with BE.
    EXPECT_EQ(answer[7], 0x02);
    EXPECT_EQ(answer[12], 0xCA);
    EXPECT_EQ(answer[15], 0xBE);
}

TEST(AddressKey, MapsIpv4IntoTheIpv6FormAndPrintsBoth) {
    const AddressKey v4 = Ipv4("10.1.2.3");
    EXPECT_TRUE(v4.IsIpv4());
    EXPECT_EQ(v4.Text(), "10.1.2.3");
    EXPECT_EQ(v4.bytes[10], 0xFF);
    std::array<std::uint8_t, 16> v6{};
    v6[0] = 0x20;
    v6[1] = 0x01;
    v6[2] = 0x0d;
    v6[3] = 0xb8;
    v6[15] = 1;
    const AddressKey six = AddressKey::FromIpv6(v6);
    EXPECT_FALSE(six.IsIpv4());
    EXPECT_EQ(six.Text(), "2001:db8::1");
    EXPECT_NE(AddressKeyHash{}(v4), AddressKeyHash{}(six));
}

}  // namespace
