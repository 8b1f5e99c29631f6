// parallel_runs.h -- playing many stages in one process, a few at a time, each on a thread of its own.
#ifndef SNUFFLEWICK_BOT_PARALLEL_RUNS_H
#define SNUFFLEWICK_BOT_PARALLEL_RUNS_H

#include <string>
#include <vector>

#include "bot/stage_run.h"

struct PlayRequest {
    int stage = 1;
    GameType type = GameNormal;
    int frameMs = 16;
    std::string replayPath = "";  // where the replay of the stage is written; "" for none
};

// Plays every request as a new game of its own (nothing one game leaves
// behind can change how the next one goes: each is a fresh session), on at
// most jobs threads at once. Results come in the order of the requests.
std::vector<StageResult> PlayInParallel(const std::vector<PlayRequest>& requests, int jobs, int limitMs, bool trace);

#endif
