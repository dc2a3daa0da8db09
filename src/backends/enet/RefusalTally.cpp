/*
 * Both Count overloads turn their argument into one slot shared by three arrays, where Add raises
 * the running total and the current interval's count. Summarize closes an interval that has lasted
 * long enough, and the counts it moves to lastInterval_ decide whether Add logs the next refusal
 * of that kind. No timer runs here, so an interval ends only when Summarize is called.
 */
#include "backends/enet/RefusalTally.h"

#include "platform/Log.h"

std::string RefusalTally::KindName(std::size_t index) {
    if (index < ReasonCount) {
        return std::string(DisconnectReasonName(static_cast<DisconnectReason>(index))) + " (" +
               std::to_string(index) + ")";
    }
    return index == SilentIndex(Silent::NoCookie) ? "connect without a valid cookie (unanswered)"
                                                  : "not an ENet datagram for a peer (dropped)";
}

void RefusalTally::Add(std::size_t index, Clock::time_point now) {
    if (!started_) {
        started_ = true;
        intervalStart_ = now;
    }
    ++totals_[index];
    // Logged when refusals of a kind start after a quiet interval, not every interval.
    if (thisInterval_[index]++ == 0 && lastInterval_[index] == 0) {
        Log::Info("server: refusing: " + KindName(index) + "; counts follow every " +
                  std::to_string(interval_.count()) + " s");
    }
}

void RefusalTally::Count(DisconnectReason reason, Clock::time_point now) {
    const auto index = static_cast<std::size_t>(reason);
    // A larger value is ignored, because its index would land in the silent kinds' slots or past
    // the arrays.
    if (index < ReasonCount) {
        Add(index, now);
    }
}

void RefusalTally::Count(Silent kind, Clock::time_point now) {
    Add(SilentIndex(kind), now);
}

void RefusalTally::Summarize(Clock::time_point now) {
    if (!started_ || now - intervalStart_ < interval_) {
        return;
    }
    std::string line;
    for (std::size_t i = 0; i < KindCount; ++i) {
        if (thisInterval_[i] != 0) {
            line +=
                (line.empty() ? "" : ", ") + KindName(i) + " " + std::to_string(thisInterval_[i]);
        }
    }
    if (!line.empty()) {
        // The measured span can exceed interval_ when the call comes late: 13.7 s is logged as 13.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - intervalStart_);
        Log::Info("server: refused in the last " + std::to_string(seconds.count()) + " s: " + line);
    }
    lastInterval_ = thisInterval_;
    thisInterval_.fill(0);
    intervalStart_ = now;
}
