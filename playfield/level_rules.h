// level_rules.h -- what makes a map playable, checked apart from the file's syntax.
//
// The level editor shows these as the map changes, the score service refuses
// a shared level that breaks one, and the build refuses a built-in level.
#ifndef SNUFFLEWICK_PLAYFIELD_LEVEL_RULES_H
#define SNUFFLEWICK_PLAYFIELD_LEVEL_RULES_H

#include <string>
#include <vector>

struct LevelFile;

struct LevelProblem {
    int col = -1;  // the cell the problem is at, or -1 for the map as a whole
    int row = -1;
    std::string message;
};

// Empty when the map is playable: the root (24, 0) is a tunnel; no cell is
// drawn as tongue; at most one queen, a whole 2 x 2 block, reached from the
// root by walking (or by digging through dirt when the map carries a drill);
// every comment trigger has its comment. A map without a queen is a bonus
// level, ended by its timer.
std::vector<LevelProblem> CheckLevelRules(const LevelFile& level);

// "<fileName>:<line>:<column>: <message>" for a problem of a map whose top row
// is on line firstMapLine of its file ("<fileName>: <message>" without a cell).
std::string LevelProblemText(const std::string& fileName, int firstMapLine, const LevelProblem& problem);

#endif
