// child_runs.cpp -- forking a headless game per stage and collecting what each reports through a pipe.
#include "bot/child_runs.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>

#include "bot/headless_game.h"

namespace {
// Runs a pool of forked games. Start opens a pipe and forks; the child plays one stage, writes its
// StageResult into the pipe and exits, and the parent reaps whichever child ends first and then
// reads that child's pipe. The map of running children ties a process id to its request index and
// read end, so results land in request order however the games finish.
struct Child {
    size_t request;
    int readEnd;
};

// In the child: play, write the result, and leave without running the
// parent's exit handlers.
[[noreturn]] void PlayAndReport(const PlayRequest& r, int writeEnd, int limitMs, bool trace) {
    HeadlessGame game;
    if (!game.Open()) {
        std::fprintf(stderr, "snufflewick-bot: SDL would not start: %s\n", SDL_GetError());
        _exit(2);
    }
    StageResult played = PlayStage(game, r.stage, r.type, r.frameMs, limitMs, trace);
    // The struct crosses as raw bytes, which works between forked copies of one program only while
    // StageResult holds plain values and no pointers.
    ssize_t written = write(writeEnd, &played, sizeof played);
    // _exit does not flush stdio buffers.
    std::fflush(stderr);
    _exit(written == static_cast<ssize_t>(sizeof played) ? 0 : 2);
}

bool Start(const std::vector<PlayRequest>& requests, size_t index, int limitMs, bool trace,
           std::map<pid_t, Child>& running) {
    int ends[2];
    if (pipe(ends) != 0) return false;
    // Text still buffered at the fork would be copied into the child and could be printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid < 0) {
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    if (pid == 0) {
        close(ends[0]);
        PlayAndReport(requests[index], ends[1], limitMs, trace);
    }
    // The child now holds the only write end, so if it dies without writing, the parent's read
    // returns 0 instead of blocking.
    close(ends[1]);
    running[pid] = {index, ends[0]};
    return true;
}
}  // namespace

std::vector<StageResult> PlayInChildren(const std::vector<PlayRequest>& requests, int jobs, int limitMs, bool trace) {
    std::vector<StageResult> results(requests.size());
    for (size_t i = 0; i < requests.size(); ++i) {
        // Filled in beforehand so that a request whose game never starts or reports still names
        // its stage and type.
        results[i].stage = requests[i].stage;
        results[i].type = requests[i].type;
    }
    std::map<pid_t, Child> running;
    size_t next = 0;
    while (next < requests.size() || !running.empty()) {
        // A jobs value below 1 counts as 1; otherwise nothing would ever start and the outer loop
        // would spin.
        while (next < requests.size() && static_cast<int>(running.size()) < (jobs < 1 ? 1 : jobs)) {
            if (!Start(requests, next, limitMs, trace, running))
                std::fprintf(stderr, "snufflewick-bot: cannot start a game for stage %d\n", requests[next].stage);
            // Advances after a failed start too, so that request is not retried.
            ++next;
        }
        if (running.empty()) continue;
        int status = 0;
        // Waiting for any child frees a slot as soon as one game ends, even while an earlier one
        // is still playing.
        pid_t done = waitpid(-1, &status, 0);
        auto it = running.find(done);
        if (it == running.end()) continue;
        // The result is smaller than a pipe's buffer: it waits there for us.
        StageResult played;
        if (read(it->second.readEnd, &played, sizeof played) == static_cast<ssize_t>(sizeof played))
            results[it->second.request] = played;
        else
            std::fprintf(stderr, "snufflewick-bot: the game playing stage %d ended without a result\n",
                         requests[it->second.request].stage);
        close(it->second.readEnd);
        running.erase(it);
    }
    return results;
}
