// replay_bench.cpp -- snufflewick_replay_bench: how fast replays check on the rules alone, and how large they are.
//
//   snufflewick_replay_bench [FILE.snreplay ...]
// Without files it has the bot play every stage on both difficulties (in
// child processes, as snufflewick-bot --replay does) and uses those replays.
// Checks each replay again and again on one thread for about a second, then
// prints its play time, its size, the check's time and the check's speed as
// a multiple of real time; then the totals, the size per minute of play and
// the cores a million games a day would take.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bot/parallel_runs.h"
#include "rules/replay_check.h"
#include "rules/replay_file.h"
#include "rules/stages.h"

namespace {
constexpr int kLimitMs = 10 * 60 * 1000;
constexpr double kRunSeconds = 1.0;       // each replay is checked for about this long
constexpr double kGameMinutes = 30.0;     // the game length the figures are given for
constexpr double kGamesPerDay = 1000000.0;

struct Measured {
    std::string name;
    int64_t playMs = 0;
    size_t bytes = 0;
    double checkMs = 0;
};

double Seconds() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

std::vector<std::string> BotReplays(const std::string& dir) {
    std::vector<PlayRequest> requests;
    for (int n = 1; n <= LastStage; ++n)
        for (GameType type : {GameEasy, GameNormal})
            requests.push_back({n, type, 16, dir + "/" + std::to_string(n) + (type == GameEasy ? "e" : "n") +
                                                 ".snreplay"});
    PlayInParallel(requests, 6, kLimitMs, false);
    std::vector<std::string> files;
    for (const PlayRequest& r : requests) files.push_back(r.replayPath);
    return files;
}

bool Measure(const std::string& path, Measured& m) {
    Replay replay;
    ReplayReadResult read = LoadReplayFile(path, replay);
    if (!read.ok()) {
        std::fprintf(stderr, "%s\n", read.message.c_str());
        return false;
    }
    struct stat st;
    m.name = path.substr(path.find_last_of('/') + 1);
    m.bytes = stat(path.c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
    m.playMs = replay.result.playMs;
    int runs = 0;
    double start = Seconds(), now = start;
    do {
        if (!CheckReplay(replay).ok) {
            std::fprintf(stderr, "%s does not check\n", path.c_str());
            return false;
        }
        ++runs;
        now = Seconds();
    } while (now - start < kRunSeconds / 20);
    m.checkMs = (now - start) * 1000.0 / runs;
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    if (chdir(SNUFFLEWICK_DATA_DIR) != 0) return 2;  // the bot plays in the data folder
    std::vector<std::string> files(argv + 1, argv + argc);
    char dir[] = "/tmp/snuff-replay-bench-XXXXXX";
    bool own = files.empty();
    if (own) {
        if (!mkdtemp(dir)) return 2;
        files = BotReplays(dir);
    }
    std::vector<Measured> all;
    for (const std::string& f : files) {
        Measured m;
        if (Measure(f, m)) all.push_back(m);
    }
    int64_t playMs = 0;
    size_t bytes = 0;
    double checkMs = 0;
    std::printf("%-24s %10s %8s %10s %12s\n", "replay", "play s", "bytes", "check ms", "x real time");
    for (const Measured& m : all) {
        std::printf("%-24s %10.1f %8zu %10.3f %12.0f\n", m.name.c_str(), m.playMs / 1000.0, m.bytes, m.checkMs,
                    m.playMs / m.checkMs);
        playMs += m.playMs;
        bytes += m.bytes;
        checkMs += m.checkMs;
    }
    if (all.empty()) return 1;
    double speed = playMs / checkMs;
    double minutes = playMs / 60000.0;
    std::printf("\n%zu replays, %.1f minutes of play, %zu bytes, checked in %.1f ms on one core\n", all.size(),
                minutes, bytes, checkMs);
    std::printf("check speed: %.0f x real time; a %.0f-minute game checks in %.0f ms\n", speed, kGameMinutes,
                kGameMinutes * 60000.0 / speed);
    std::printf("size: %.0f bytes per minute of play (%.1f KB for %.0f minutes at that rate)\n", bytes / minutes,
                bytes / minutes * kGameMinutes / 1024.0, kGameMinutes);
    double coreSecondsPerDay = kGamesPerDay * kGameMinutes * 60.0 / speed;
    std::printf("a million %.0f-minute games a day: %.2f cores busy checking\n", kGameMinutes,
                coreSecondsPerDay / 86400.0);
    if (own) {
        for (const std::string& f : files) unlink(f.c_str());
        rmdir(dir);
    }
    return 0;
}
