#pragma once

#include <chrono>

// A token bucket: up to `burst` messages at once, refilled at `perSecond` messages a second.
class RateLimiter {
  public:
    using Clock = std::chrono::steady_clock;

    RateLimiter(double perSecond, double burst)
        : perSecond_(perSecond), burst_(burst), tokens_(burst) {}

    // Takes one token; false when the bucket is empty.
    bool Allow(Clock::time_point now);

  private:
    double perSecond_;
    double burst_;
    double tokens_;
    Clock::time_point last_{};
    bool started_ = false;
};
