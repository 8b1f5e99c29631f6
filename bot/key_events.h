// key_events.h -- a player's hands for programs that drive the real game: key events into SDL's queue.
#ifndef SNUFFLEWICK_BOT_KEY_EVENTS_H
#define SNUFFLEWICK_BOT_KEY_EVENTS_H

#include <SDL.h>

// Queues a key press (SDL_KEYDOWN) or release (SDL_KEYUP) of key, as the
// keyboard would; the frame loop takes it in its next frame. Used by the bot,
// the benchmark and the tests, so that all three steer exactly as a player does.
void PushKeyEvent(Uint8 type, SDLKey key);

#endif
