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

// Test seam: while the fake clock is on, GetTicks returns its value, which
// moves only through SetFakeTicks and AdvanceFakeTicks.
void UseFakeClock(bool on);
void SetFakeTicks(Uint32 ms);
void AdvanceFakeTicks(Uint32 ms);

#endif
