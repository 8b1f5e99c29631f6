// clock.h -- the game's millisecond clocks, with a seam so tests can drive time.
#ifndef SNUFFLEWICK_CORE_CLOCK_H
#define SNUFFLEWICK_CORE_CLOCK_H

#include <SDL.h>

// Milliseconds since SDL started (SDL_GetTicks), or the test clock's value.
// Every rule of the game that reads the time reads it here.
Uint32 GetTicks();

// Milliseconds since the first call in the process: the monotonic clock the
// menu pointer glides by. Follows the test clock while it is in use.
Uint32 ElapsedMs();

// A stalled frame (a long load, a dragged window) moves the game by no more than this.
constexpr int kMaxFrameMs = 150;

// The game time of each frame, measured once by the frame loop and handed to
// the mode: the milliseconds since the previous frame began, at most kMaxFrameMs.
class FrameClock {
public:
    // Frames are measured from now on; the first frame after counts from here.
    void Start();
    // The milliseconds since the previous call or Start (0 for a first call without Start).
    int NextFrameMs();

private:
    bool started_ = false;
    Uint32 last_ = 0;
};

// Test seam: while the fake clock is on, GetTicks returns its value, which
// moves only through SetFakeTicks and AdvanceFakeTicks.
void UseFakeClock(bool on);
void SetFakeTicks(Uint32 ms);
void AdvanceFakeTicks(Uint32 ms);

#endif
