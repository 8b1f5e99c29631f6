// frame_limiter.cpp -- the optional frame limit: sleeps away what is left of each frame.
#include "app/frame_limiter.h"

#include <chrono>

namespace {
constexpr std::uint64_t kMicrosecondsPerSecond = 1000000;
// Above this nobody sees a difference, and the period would round to nothing.
constexpr int kHighestLimit = 1000;

std::uint64_t SteadyMicroseconds() {
    using Clock = std::chrono::steady_clock;
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count());
}

void SdlSleep(Uint32 ms) { SDL_Delay(ms); }
}  // namespace

void FrameLimiter::SetLimit(int framesPerSecond) {
    framesPerSecond_ = framesPerSecond > 0 ? framesPerSecond : 0;
    if (framesPerSecond_ > kHighestLimit) framesPerSecond_ = kHighestLimit;
    periodUs_ = framesPerSecond_ > 0 ? kMicrosecondsPerSecond / framesPerSecond_ : 0;
    nextDueUs_ = 0;
}

void FrameLimiter::SetClockForTest(MicrosecondClock clock, Sleeper sleeper) {
    clock_ = clock;
    sleep_ = sleeper;
    nextDueUs_ = 0;
}

void FrameLimiter::WaitForNextFrame() {
    if (periodUs_ == 0) return;
    std::uint64_t now = clock_ ? clock_() : SteadyMicroseconds();
    if (nextDueUs_ == 0) {
        nextDueUs_ = now + periodUs_;
    } else {
        nextDueUs_ += periodUs_;
    }
    if (nextDueUs_ <= now) {
        // The frame took longer than its share: start the next one at once and
        // count from now, so a slow moment is not followed by a burst of frames.
        nextDueUs_ = now;
        return;
    }
    Uint32 sleepMs = static_cast<Uint32>((nextDueUs_ - now) / 1000);  // whole ms: never past the due time
    if (sleepMs == 0) return;
    if (sleep_) {
        sleep_(sleepMs);
    } else {
        SdlSleep(sleepMs);
    }
}
