// frame_limiter.h -- the optional frame limit: sleeps away what is left of each frame.
#ifndef SNUFFLEWICK_APP_FRAME_LIMITER_H
#define SNUFFLEWICK_APP_FRAME_LIMITER_H

#include <SDL.h>

#include <cstdint>

// With a limit of N frames per second, WaitForNextFrame sleeps until 1/N s
// after the previous frame was due (SDL_Delay of the whole milliseconds left,
// never more), so a frame never starts late because of the limiter. Every mode
// still reads its own clocks, so pacing and animations are as without a limit;
// only the frames in between, which would have drawn the same picture, are
// left out. A limit of 0 (or below) does nothing at all.
class FrameLimiter {
public:
    // Microseconds on a monotonic clock, and a sleep in milliseconds: the real
    // ones unless a test puts its own here.
    using MicrosecondClock = std::uint64_t (*)();
    using Sleeper = void (*)(Uint32 ms);

    void SetLimit(int framesPerSecond);
    int Limit() const { return framesPerSecond_; }
    void WaitForNextFrame();

    void SetClockForTest(MicrosecondClock clock, Sleeper sleeper);

private:
    int framesPerSecond_ = 0;
    std::uint64_t periodUs_ = 0;
    std::uint64_t nextDueUs_ = 0;  // 0: no frame waited for yet
    MicrosecondClock clock_ = nullptr;
    Sleeper sleep_ = nullptr;
};

#endif
