/*
 * Refills the bucket from the time elapsed between calls, so no timer is needed.
 */
#include "platform/RateLimiter.h"

#include <algorithm>

bool RateLimiter::Allow(Clock::time_point now) {
    if (started_ && now > last_) {
        const double seconds = std::chrono::duration<double>(now - last_).count();
        tokens_ = std::min(burst_, tokens_ + seconds * perSecond_);
    }
    // An earlier time leaves last_ alone, so no interval is credited twice.
    if (!started_ || now > last_) {
        last_ = now;
    }
    started_ = true;
    if (tokens_ < 1.0) {
        return false;
    }
    tokens_ -= 1.0;
    return true;
}
