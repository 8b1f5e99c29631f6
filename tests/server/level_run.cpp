// level_run.cpp -- plays a level file by one held key on the rules and writes the replay, for the level API's tests.
//
//   level_run LEVEL OUT [--frames N]
// See PlayStraightDive. Status 0 when written, 1 otherwise.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "playfield/level_file.h"
#include "tests/support/straight_dive.h"

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 5 && std::strcmp(argv[3], "--frames") == 0)) {
        fprintf(stderr, "usage: level_run LEVEL OUT [--frames N]\n");
        return 1;
    }
    LevelFile level;
    std::string error;
    if (!LoadLevelFile(argv[1], &level, &error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    Replay replay = argc == 5 ? PlayStraightDive(level, std::atol(argv[4])) : PlayStraightDive(level);
    if (!SaveReplayFile(argv[2], replay, error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    printf("%s, %lld points\n", ReplayEndName(replay.result.ended), static_cast<long long>(replay.result.score));
    return 0;
}
