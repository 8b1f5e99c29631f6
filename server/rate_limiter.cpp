// rate_limiter.cpp -- a sliding minute of post times per client address.
#include "server/rate_limiter.h"

namespace {
constexpr int64_t kWindowMs = 60 * 1000;
}

bool RateLimiter::Allow(const std::string& address, int64_t nowMs, int& retryAfterSeconds) {
    if (perMinute_ <= 0) return true;
    std::lock_guard<std::mutex> lock(mutex_);
    ForgetIdle(nowMs);
    std::deque<int64_t>& times = recent_[address];
    while (!times.empty() && times.front() <= nowMs - kWindowMs) times.pop_front();
    if (static_cast<int>(times.size()) >= perMinute_) {
        int64_t waitMs = times.front() + kWindowMs - nowMs;
        retryAfterSeconds = static_cast<int>((waitMs + 999) / 1000);
        if (retryAfterSeconds < 1) retryAfterSeconds = 1;
        return false;
    }
    times.push_back(nowMs);
    return true;
}

// Addresses silent for a minute are dropped, so the table holds only the
// addresses of the last minute however many have ever posted.
void RateLimiter::ForgetIdle(int64_t nowMs) {
    if (nowMs - lastSweepMs_ < kWindowMs) return;
    lastSweepMs_ = nowMs;
    for (auto it = recent_.begin(); it != recent_.end();) {
        if (it->second.empty() || it->second.back() <= nowMs - kWindowMs)
            it = recent_.erase(it);
        else
            ++it;
    }
}
