// instruction_counts.cpp -- three callgrind runs of the benchmark's passes, and reading their dumps.
#include "bench/instruction_counts.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "bench/busy_stage.h"
#include "bench/frame_passes.h"
#include "bench/process_probes.h"

#ifdef SNUFFLEWICK_HAVE_CALLGRIND
#include <valgrind/callgrind.h>
#endif

extern char** environ;

namespace {
// Which steps a run counts in; see frame_passes.cpp and draw_probe.cpp.
struct Run {
    const char* name;
    std::vector<const char*> toggles;
};
const Run kRuns[] = {
    {"frames", {"BenchPlayFrame", "BenchLimitFrame", "BenchNaiveFrame", "BenchFullRedraw", "BenchSceneChange"}},
    {"blits", {"BenchBlit"}},
    {"presents", {"BenchPresent"}},
};

// The compatibility layer presents its window on its own clock, about sixty
// times a second of real time (SDL_RenderPresent, from inside SDL_UpdateRect
// or SDL_PollEvent, whichever comes first). Under valgrind a frame takes fifty
// times longer, so those presents land in many more frames than in a real run:
// every count is taken without them, less the inclusive cost of this function
// in the same dump.
constexpr const char* kWindowPresent = "SDL_RenderPresent [";

// callgrind_annotate's inclusive cost of the function whose line holds name.
uint64_t InclusiveCost(const std::string& dump, const char* name) {
    std::string command = "callgrind_annotate --inclusive=yes --threshold=100 '" + dump + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return 0;
    char line[4096];
    uint64_t cost = 0;
    while (std::fgets(line, sizeof line, pipe)) {
        if (!std::strstr(line, name)) continue;
        std::string digits;
        for (const char* p = line; *p && *p != '('; ++p)
            if (*p >= '0' && *p <= '9') digits += *p;
        cost = std::strtoull(digits.c_str(), nullptr, 10);
        break;
    }
    pclose(pipe);
    return cost;
}

void CallgrindMark(const char* pass, bool starting) {
#ifdef SNUFFLEWICK_HAVE_CALLGRIND
    if (starting) {
        CALLGRIND_ZERO_STATS;
    } else {
        CALLGRIND_DUMP_STATS_AT(pass);
    }
#else
    (void)pass;
    (void)starting;
#endif
}

// The pass a dump belongs to and its instruction total, from the lines
// "desc: Trigger: Client Request: <pass>" and "summary: <Ir>" (or "totals:").
bool ReadDump(const std::string& path, std::string& pass, uint64_t& instructions) {
    std::ifstream in(path);
    std::string line;
    const std::string trigger = "desc: Trigger: Client Request: ";
    bool havePass = false, haveTotal = false;
    while (std::getline(in, line)) {
        if (line.compare(0, trigger.size(), trigger) == 0) {
            pass = line.substr(trigger.size());
            havePass = true;
        } else if (!haveTotal && (line.compare(0, 8, "summary:") == 0 || line.compare(0, 7, "totals:") == 0)) {
            instructions = std::strtoull(line.c_str() + line.find(':') + 1, nullptr, 10);
            haveTotal = true;
        }
    }
    return havePass && haveTotal;
}

std::string MakeTempDir() {
    char pattern[] = "/tmp/snufflewick-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? made : "";
}

pid_t StartValgrind(const Run& run, const std::string& dir) {
    std::vector<std::string> args = {"valgrind", "--tool=callgrind", "--collect-atstart=no",
                                     "--callgrind-out-file=" + dir + "/" + run.name, "-q"};
    for (const char* t : run.toggles) args.push_back(std::string("--toggle-collect=") + t);
    args.push_back(SelfPath());
    args.push_back("--callgrind-child");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, "valgrind", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

void RemoveDir(const std::string& dir) {
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            unlink((dir + "/" + e->d_name).c_str());
        }
        closedir(d);
    }
    rmdir(dir.c_str());
}
}  // namespace

int RunCallgrindChild() {
    SetUpHeadlessGame();
    std::vector<RecordedFrame> recording;
    PlayPass(ProbeMode::Record, &recording);  // not counted: it only fills the recording
    SetPassMark(CallgrindMark);
    LimitPass(recording);
    PlayPass(ProbeMode::Off, nullptr);
    NaivePass();
    FullRedraws();
    SceneChanges();
    SetPassMark(nullptr);
    return 0;
}

PassCounts CountInstructions() {
    PassCounts counts;
#ifndef SNUFFLEWICK_HAVE_CALLGRIND
    counts.problem = "built without valgrind/callgrind.h";
    return counts;
#else
    std::string dir = MakeTempDir();
    if (dir.empty()) {
        counts.problem = "no temporary folder";
        return counts;
    }
    pid_t pids[3];
    for (int r = 0; r < 3; ++r) pids[r] = StartValgrind(kRuns[r], dir);
    bool allRan = true;
    for (pid_t pid : pids) {
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            allRan = false;
    }
    std::map<std::string, uint64_t>* targets[3] = {&counts.frames, &counts.blits, &counts.presents};
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string file = e->d_name;
            for (int r = 0; r < 3; ++r) {
                if (file.compare(0, std::strlen(kRuns[r].name), kRuns[r].name) != 0) continue;
                std::string pass;
                uint64_t instructions = 0;
                std::string path = dir + "/" + file;
                if (!ReadDump(path, pass, instructions)) continue;
                (*targets[r])[pass] = instructions - std::min(instructions, InclusiveCost(path, kWindowPresent));
            }
        }
        closedir(d);
    }
    RemoveDir(dir);
    counts.ok = allRan && counts.frames.count("play") && counts.blits.count("play") && counts.presents.count("play");
    if (!counts.ok) counts.problem = allRan ? "the callgrind dumps were incomplete" : "valgrind failed";
    return counts;
#endif
}
