// rate_limiter.h -- how many posts one client address may make in a minute.
#ifndef SNUFFLEWICK_SERVER_RATE_LIMITER_H
#define SNUFFLEWICK_SERVER_RATE_LIMITER_H

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

// A sliding minute per address. Shared by every request thread.
class RateLimiter {
public:
    // perMinute 0: no limit.
    explicit RateLimiter(int perMinute) : perMinute_(perMinute) {}
    // True (and the post counted) when the address may post now; otherwise
    // false and the whole seconds until it may.
    bool Allow(const std::string& address, int64_t nowMs, int& retryAfterSeconds);

private:
    void ForgetIdle(int64_t nowMs);

    const int perMinute_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::deque<int64_t>> recent_;  // post times within the last minute
    int64_t lastSweepMs_ = 0;
};

#endif
