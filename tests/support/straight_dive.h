// straight_dive.h -- a game of a level played by fixed inputs on the rules, for tests that need a real replay.
#ifndef SNUFFLEWICK_TESTS_SUPPORT_STRAIGHT_DIVE_H
#define SNUFFLEWICK_TESTS_SUPPORT_STRAIGHT_DIVE_H

#include "rules/replay_file.h"

struct LevelFile;

// A Normal game of the level that holds the steering down from the first
// frame and plays 20 ms frames until the game ends, or for maxFrames (then
// it is a game left before its end). On a level whose queen lies straight
// below the root, it wins.
Replay PlayStraightDive(const LevelFile& level, long maxFrames = 60L * 60 * 50);

#endif
