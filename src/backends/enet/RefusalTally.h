#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/NetworkEndpoint.h"

// Counts what the server turns away, by reason: the disconnect reasons it answers with, and
// two kinds of datagram it drops unanswered (connects without a valid cookie, and traffic
// that is no ENet datagram for a peer). The first refusal of a kind after a quiet interval is
// logged at info level; the counts of each interval are logged as one summary line.
class RefusalTally {
  public:
    using Clock = std::chrono::steady_clock;

    enum class Silent { NoCookie, Junk };
    static constexpr std::size_t ReasonCount =
        static_cast<std::size_t>(DisconnectReason::PacketTooLarge) + 1;
    static constexpr std::size_t KindCount = ReasonCount + 2;

    explicit RefusalTally(std::chrono::seconds interval = std::chrono::seconds(10))
        : interval_(interval) {}

    void Count(DisconnectReason reason, Clock::time_point now);
    void Count(Silent kind, Clock::time_point now);
    // Logs the summary when an interval has passed and something was counted in it.
    void Summarize(Clock::time_point now);

    std::uint64_t Total(DisconnectReason reason) const {
        return totals_[static_cast<std::size_t>(reason)];
    }
    std::uint64_t Total(Silent kind) const { return totals_[SilentIndex(kind)]; }

  private:
    static std::size_t SilentIndex(Silent kind) {
        return ReasonCount + static_cast<std::size_t>(kind);
    }
    static std::string KindName(std::size_t index);
    void Add(std::size_t index, Clock::time_point now);

    std::chrono::seconds interval_;
    std::array<std::uint64_t, KindCount> totals_{};
    std::array<std::uint64_t, KindCount> thisInterval_{};
    std::array<std::uint64_t, KindCount> lastInterval_{};
    Clock::time_point intervalStart_{};
    bool started_ = false;
};
