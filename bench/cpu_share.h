// cpu_share.h -- how much of one core the game takes on a real display, with and without a frame limit.
#ifndef SNUFFLEWICK_BENCH_CPU_SHARE_H
#define SNUFFLEWICK_BENCH_CPU_SHARE_H

// "--cpu-child menu|play|credits <frame_limit> <seconds>": the game on the
// display in DISPLAY (an Xvfb) with the real clock, the mixer on SDL's dummy
// audio driver, the real frame loop and its frame limit, on one screen: the
// menu, stage 5 of a Normal game with the scripted player steering, or the
// credits. After a second to settle it measures <seconds> and prints
// "cpu <share of one core> fps <frames a second> rss_kb <peak resident>".
int RunCpuShareChild(int argc, char** argv);

// "--lag-child <frame_limit>": stage 5 in a window, the ants frozen, the real
// loop; prints "ready <window> <x> <y> <w> <h>" with the cell that Down grows
// the tongue into, for snufflewick_key_lag.
int RunLagChild(int argc, char** argv);

#endif
