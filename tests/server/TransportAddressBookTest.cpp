/*
 * Checks how connection attempts are limited by address and how refusals are logged. The address
 * book keeps one record for each address, with its open peers, its allowance of attempts, its
 * current wait and its log times, and answers each attempt with a verdict. The tally counts
 * refusals by kind and turns them into a start line and periodic summaries. Both take the time as
 * an argument, so the tests step through seconds and minutes without sleeping.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "backends/enet/AddressBook.h"
#include "backends/enet/RefusalTally.h"
#include "platform/Log.h"

namespace {

using Clock = AddressBook::Clock;
using Verdict = AddressBook::Verdict;
using namespace std::chrono_literals;

// Well past the clock's epoch, so that no time used here coincides with a default time_point.
const Clock::time_point kStart = Clock::time_point{} + 1000h;

// Builds 127.0.0.x with the first byte lowest, as an IPv4 address in network order lies in a
// little-endian integer: Address(2) is 0x0200007F.
AddressKey Address(std::uint8_t last) {
    return AddressKey::FromIpv4(static_cast<std::uint32_t>(127 | (last << 24)));
}

// Small round figures that can be followed by hand: three attempts at once, one more each second,
// waits of 1, 2 and then 4 s, and room for three addresses.
AddressBook::Limits SmallLimits() {
    AddressBook::Limits limits;
    limits.peersPerAddress = 2;
    limits.attemptsPerSecond = 1.0;
    limits.attemptBurst = 3.0;
    limits.firstBackoff = 1000ms;
    limits.longestBackoff = 4000ms;
    limits.idleExpiry = 60s;
    limits.maxEntries = 3;
    limits.logInterval = 10s;
    return limits;
}

// Past its burst an address backs off, each time twice as long up to the ceiling, and its
// record outlives its connections; a quiet address starts afresh.
TEST(AddressBook, BacksOffExponentiallyAfterABurstAndForgivesAQuietAddress) {
    AddressBook book(SmallLimits());
    const AddressKey a = Address(1);
    auto t = kStart;
    for (int i = 0; i < 3; ++i) {
        book.AddPeer(a, t);
        book.RemovePeer(a, t);  // a reconnect does not reset the count
        EXPECT_EQ(book.Attempt(a, t), Verdict::Allow) << i;
    }
    EXPECT_EQ(book.Attempt(a, t), Verdict::BackingOff) << "burst spent: 1 s";
    EXPECT_EQ(book.Attempt(a, t + 999ms), Verdict::BackingOff);
    EXPECT_EQ(book.Attempt(Address(2), t), Verdict::Allow) << "other addresses are not held";
    t += 1000ms;
    EXPECT_EQ(book.Attempt(a, t), Verdict::Allow) << "one token came back";
    EXPECT_EQ(book.Attempt(a, t), Verdict::BackingOff) << "again dry: 2 s";
    EXPECT_EQ(book.Attempt(a, t + 1999ms), Verdict::BackingOff);
    // Two seconds bring back two tokens, hence two attempts before the next refusal, which doubles
    // the wait to 4 s.
    t += 2000ms;
    EXPECT_EQ(book.Attempt(a, t), Verdict::Allow);
    EXPECT_EQ(book.Attempt(a, t), Verdict::Allow);
    EXPECT_EQ(book.Attempt(a, t), Verdict::BackingOff) << "4 s";
    // Four seconds would bring back four tokens, but the bucket holds no more than the burst of
    // three.
    t += 4000ms;
    EXPECT_EQ(book.Attempt(a, t), Verdict::Allow);
    EXPECT_EQ(book.Attempt(a, t), Verdict::Allow);
    EXPECT_EQ(book.Attempt(a, t), Verdict::Allow);
    EXPECT_EQ(book.Attempt(a, t), Verdict::BackingOff) << "the ceiling: still 4 s";
    EXPECT_EQ(book.Attempt(a, t + 3999ms), Verdict::BackingOff);
    t += 60s;  // quiet: the bucket refilled
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(book.Attempt(a, t), Verdict::Allow);
    }
    EXPECT_EQ(book.Attempt(a, t), Verdict::BackingOff);
    EXPECT_EQ(book.Attempt(a, t + 1000ms), Verdict::Allow) << "back to the first wait";
}

TEST(AddressBook, CapsPeersPerAddress) {
    AddressBook book(SmallLimits());
    const AddressKey a = Address(1);
    book.AddPeer(a, kStart);
    book.AddPeer(a, kStart);
    // Refused for the two open peers, although no attempt has been spent yet. Removing one peer is
    // enough to be allowed again.
    EXPECT_EQ(book.Attempt(a, kStart), Verdict::TooMany);
    book.RemovePeer(a, kStart);
    EXPECT_EQ(book.Peers(a), 1);
    EXPECT_EQ(book.Attempt(a, kStart), Verdict::Allow);
}

TEST(AddressBook, ForgetsIdleAddressesAndStaysBounded) {
    AddressBook book(SmallLimits());
    book.AddPeer(Address(1), kStart);                             // holds a peer
    EXPECT_EQ(book.Attempt(Address(2), kStart), Verdict::Allow);  // idle
    for (int i = 0; i < 4; ++i) {
        (void)book.Attempt(Address(3), kStart);  // backing off until kStart + 1 s
    }
    // The three places are taken by an address with a peer, an idle one and one that has just
    // finished backing off. None has been idle for 60 s, so nothing can make room.
    EXPECT_EQ(book.Attempt(Address(4), kStart + 1s), Verdict::Full) << "three entries at most";
    book.Expire(kStart + 59s);
    EXPECT_EQ(book.Size(), 3u) << "nothing idle for the expiry yet";
    EXPECT_EQ(book.Attempt(Address(4), kStart + 61s), Verdict::Allow)
        << "a new address makes room by dropping idle ones";
    // Addresses 2 and 3 were last seen 61 s ago and are dropped. Address 1, with its peer, and the
    // new Address 4 remain.
    EXPECT_EQ(book.Size(), 2u);
    EXPECT_EQ(book.Peers(Address(1)), 1) << "an address holding a peer is kept";
}

TEST(AddressBook, OneLogLinePerAddressAndIntervalWithTheCountLeftOut) {
    AddressBook book(SmallLimits());
    const AddressKey a = Address(1);
    // Starts at a value that is not expected, so the 0 below proves that LogDue wrote it.
    std::uint64_t suppressed = 99;
    EXPECT_FALSE(book.LogDue(a, kStart, suppressed)) << "an address never seen is not logged";
    (void)book.Attempt(a, kStart);
    EXPECT_TRUE(book.LogDue(a, kStart, suppressed));
    EXPECT_EQ(suppressed, 0u);
    for (int i = 0; i < 5; ++i) {
        // Still within the 10 s since the last line, so each call is held back and counted for the
        // next line.
        EXPECT_FALSE(book.LogDue(a, kStart + 9s, suppressed));
    }
    EXPECT_TRUE(book.LogDue(a, kStart + 10s, suppressed));
    EXPECT_EQ(suppressed, 5u);
}

TEST(RefusalTally, LogsWhenRefusalsStartAndSummarizesEachInterval) {
    std::vector<std::string> lines;
    // The sink writes into a local vector, so it has to be taken out again before the test
    // returns. The log is shared by the whole process, which is why the level is put back too.
    Log::SetSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
    const LogLevel level = Log::Level();
    Log::SetLevel(LogLevel::Info);
    RefusalTally tally(std::chrono::seconds(10));
    for (int i = 0; i < 3; ++i) {
        tally.Count(DisconnectReason::Flooding, kStart);
    }
    tally.Count(RefusalTally::Silent::NoCookie, kStart + 1s);
    tally.Summarize(kStart + 9s);
    ASSERT_EQ(lines.size(), 2u) << "one line when each kind starts, no summary yet";
    EXPECT_NE(lines[0].find("flooding (7)"), std::string::npos) << lines[0];
    tally.Summarize(kStart + 10s);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[2].find("flooding (7) 3"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("without a valid cookie (unanswered) 1"), std::string::npos);
    tally.Count(DisconnectReason::Flooding, kStart + 11s);
    EXPECT_EQ(lines.size(), 3u) << "still refusing: no new start line";
    // This summary reports the one refusal at 11 s and is the fourth line. The next interval has
    // nothing to report and adds no line, so the refusal at 41 s counts as a new start.
    tally.Summarize(kStart + 30s);
    tally.Summarize(kStart + 40s);
    tally.Count(DisconnectReason::Flooding, kStart + 41s);
    EXPECT_EQ(lines.size(), 5u) << "a summary, then a start line after a quiet interval";
    // Totals run on across the summaries: 3 + 1 + 1.
    EXPECT_EQ(tally.Total(DisconnectReason::Flooding), 5u);
    EXPECT_EQ(tally.Total(RefusalTally::Silent::NoCookie), 1u);
    Log::SetSink({});
    Log::SetLevel(level);
}

}  // namespace
