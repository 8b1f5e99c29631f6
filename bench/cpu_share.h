// cpu_share.h -- how much of one core the game takes on a real display, with and without a frame limit.
#ifndef SNUFFLEWICK_BENCH_CPU_SHARE_H
#define SNUFFLEWICK_BENCH_CPU_SHARE_H

// "--cpu-child menu|play|credits <frame_limit> <seconds>": the game on the
// display in DISPLAY (an Xvfb) with the real clock, the mixer on SDL's dummy
// audio driver, the real frame loop and its frame limit, on one screen: the
// menu, stage 5 of a Normal game with the scripted player steering, or the
// credits. After a second to settle it measures <seconds> and prints
// "cpu <share of one core> fps <frames a second>".
int RunCpuShareChild(int argc, char** argv);

// "--floor-child <seconds>": the least any SDL program with a window can do:
// an 800 x 600 x 24 window and a loop that drains the events and sleeps 16 ms.
// Prints the same line.
int RunFloorChild(int argc, char** argv);

#endif
