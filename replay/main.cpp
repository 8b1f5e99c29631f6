// main.cpp -- snufflewick-replay: plays a replay file again on the rules alone and says what game it was.
//
//   snufflewick-replay check FILE    one JSON line on standard output, exit 0; or
//                                    one line on standard error and exit 1 when
//                                    the file is no replay, is damaged or cut,
//                                    or was made for other rules or maps
// Exit status 2 for a bad command line.
#include <getopt.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "rules/replay_check.h"
#include "rules/replay_file.h"

namespace {
int Usage(const char* problem) {
    if (problem) std::fprintf(stderr, "snufflewick-replay: %s\n", problem);
    std::fprintf(stderr, "usage: snufflewick-replay check FILE\n");
    return 2;
}

std::string Json(const ReplayStart& start, const ReplayResult& r) {
    const char* difficulty = start.gameType == 0 ? "tutorial" : start.difficulty == 0 ? "easy" : "normal";
    char line[256];
    std::snprintf(line, sizeof line,
                  "{\"score\": %lld, \"stage\": %d, \"difficulty\": \"%s\", \"first_stage\": %d, \"frames\": %lld, "
                  "\"play_ms\": %lld, \"ended\": \"%s\"}",
                  static_cast<long long>(r.score), r.stage, difficulty, start.firstStage,
                  static_cast<long long>(r.frames), static_cast<long long>(r.playMs), ReplayEndName(r.ended));
    return line;
}

int Check(const char* path) {
    Replay replay;
    ReplayReadResult read = LoadReplayFile(path, replay);
    if (!read.ok()) {
        std::fprintf(stderr, "snufflewick-replay: %s\n", read.message.c_str());
        return 1;
    }
    ReplayCheck check = CheckReplay(replay);
    if (!check.ok) {
        std::fprintf(stderr, "snufflewick-replay: %s: %s\n", path, check.error.c_str());
        return 1;
    }
    std::printf("%s\n", Json(replay.start, check.result).c_str());
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    static const option kOptions[] = {{"help", no_argument, nullptr, 'h'}, {nullptr, 0, nullptr, 0}};
    int c;
    while ((c = getopt_long(argc, argv, "h", kOptions, nullptr)) != -1) {
        if (c == 'h') {
            Usage(nullptr);
            return 0;
        }
        return Usage(nullptr);
    }
    if (optind >= argc) return Usage("a command is needed");
    if (std::strcmp(argv[optind], "check") != 0) return Usage((std::string("unknown command ") + argv[optind]).c_str());
    if (argc - optind != 2) return Usage("check needs one FILE");
    return Check(argv[optind + 1]);
}
