// process_probes.h -- what can only be measured in a fresh process: start-up and peak memory.
#ifndef SNUFFLEWICK_BENCH_PROCESS_PROBES_H
#define SNUFFLEWICK_BENCH_PROCESS_PROBES_H

#include <string>
#include <vector>

// The child sides, chosen by the benchmark's command line. Each prints one
// line for the parent and returns the exit status.
// "--startup-child silent|mixer [window]": start-up as the game does it, up to
// the prompt; prints "splash <ns> prompt <ns>" (CLOCK_MONOTONIC), the times the
// splash's first whole picture and the prompt were handed to the display.
// With "window", in a real window on $DISPLAY instead of the dummy driver.
int RunStartupChild(bool mixer, bool window = false);
// "--whole-game-child": a Normal game on the mixer service, every stage played
// and won, through the end-of-game screen, the name entry and the high scores
// back to the menu; prints "peak_kb <after stage 5> <at the end>" in kilobytes.
int RunWholeGameChild();
// "--frame-hashes": the same game on the silent service, then stage 5 with a
// pause, then one whole roll of the credits; after every frame, a hash of what
// the display shows and the pixels updated ("frame <n> <hash> <pixels>"). Two
// builds that print the same hashes showed the player the same pictures in
// every frame. Two "dirty" lines at the end hold the updated pixels' targets.
int RunFrameHashesChild();

struct StartupTimes {
    double splashMs = 0;  // process start to the splash on the display
    double promptMs = 0;  // process start to the prompt on the display
    bool ok = false;
};

// Runs this program again with args; returns what it printed, or "" on failure.
// startNs: when the child was started (CLOCK_MONOTONIC), if wanted.
std::string RunSelf(const std::vector<std::string>& args, long long* startNs = nullptr);
std::string SelfPath();

// Median of repeats start-ups of a fresh process.
StartupTimes MeasureStartup(bool mixer, int repeats);
// Peak resident memory of the whole game child, in kilobytes (0 on failure).
// Pictures once loaded stay for the run, so each scene reached adds its own.
struct PeakMemory {
    long firstSectionKb = 0;  // after stages 1 to 5, all in the first two scenes
    long wholeGameKb = 0;     // after every stage, every scene's pictures loaded
};
PeakMemory MeasureWholeGame();

#endif
