// frame_delta.h -- the one frame clock shared by play, credits and high scores.
#ifndef SNUFFLEWICK_RULES_FRAME_DELTA_H
#define SNUFFLEWICK_RULES_FRAME_DELTA_H

// Milliseconds since the previous call (0 at the first), at most 150.
int FrameDelta();

#endif
