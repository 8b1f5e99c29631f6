// parallel_runs.cpp -- worker threads that take the next request until none is left.
#include "bot/parallel_runs.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "bot/headless_game.h"
#include "rules/replay_file.h"

namespace {
void WriteReplay(HeadlessGame& game, const std::string& path) {
    Replay replay;
    std::string error;
    if (!game.TakeReplay(replay)) error = "nothing was recorded";
    else if (SaveReplayFile(path, replay, error)) return;
    std::fprintf(stderr, "snufflewick-bot: cannot write the replay %s: %s\n", path.c_str(), error.c_str());
}
}  // namespace

std::vector<StageResult> PlayInParallel(const std::vector<PlayRequest>& requests, int jobs, int limitMs, bool trace) {
    std::vector<StageResult> results(requests.size());
    std::atomic<size_t> next{0};
    // Each result has its own slot, written by the one thread that played it.
    auto work = [&] {
        for (size_t i = next++; i < requests.size(); i = next++) {
            const PlayRequest& r = requests[i];
            HeadlessGame game;
            results[i] = PlayStage(game, r.stage, r.type, r.frameMs, limitMs, trace);
            if (!r.replayPath.empty()) WriteReplay(game, r.replayPath);
        }
    };
    size_t count = std::min(requests.size(), static_cast<size_t>(std::max(jobs, 1)));
    std::vector<std::thread> threads;
    for (size_t t = 1; t < count; ++t) threads.emplace_back(work);
    work();  // the calling thread plays too
    for (std::thread& t : threads) t.join();
    return results;
}
