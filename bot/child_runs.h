// child_runs.h -- playing many stages, each in a process of its own, a few at a time.
#ifndef SNUFFLEWICK_BOT_CHILD_RUNS_H
#define SNUFFLEWICK_BOT_CHILD_RUNS_H

#include <vector>

#include "bot/stage_run.h"

struct PlayRequest {
    int stage = 1;
    GameType type = GameNormal;
    int frameMs = 16;
};

// Plays every request in a fresh process, so that nothing one game leaves
// behind (clocks, counters, cached state) changes how the next one goes; at
// most jobs at once. Results come in the order of the requests; a process
// that ends without reporting counts as a lost stage.
std::vector<StageResult> PlayInChildren(const std::vector<PlayRequest>& requests, int jobs, int limitMs, bool trace);

#endif
