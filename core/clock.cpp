// clock.cpp -- the millisecond clocks every timed rule reads, and the test seam.
#include "core/clock.h"

#include <chrono>

namespace {
// Serves time from the real clocks or from one shared fake value, which both tick functions return
// while the switch is on; FrameClock builds its frame lengths on GetTicks and so follows it too.
bool g_fakeClockOn = false;
Uint32 g_fakeTicks = 0;
}  // namespace

Uint32 GetTicks() {
    return g_fakeClockOn ? g_fakeTicks : SDL_GetTicks();
}

Uint32 ElapsedMs() {
    if (g_fakeClockOn) return g_fakeTicks;
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point start = Clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    return static_cast<Uint32>(ms);
}

void UseFakeClock(bool on) { g_fakeClockOn = on; }
void SetFakeTicks(Uint32 ms) { g_fakeTicks = ms; }
void AdvanceFakeTicks(Uint32 ms) { g_fakeTicks += ms; }

void FrameClock::Start() {
    started_ = true;
    last_ = GetTicks();
}

int FrameClock::NextFrameMs() {
    Uint32 now = GetTicks();
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 gives
    // 32 ms.
    int ms = started_ ? static_cast<int>(now - last_) : 0;
    started_ = true;
    last_ = now;
    return ms > kMaxFrameMs ? kMaxFrameMs : ms;
}
