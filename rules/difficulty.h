// difficulty.h -- every number of the rules that depends on the difficulty, in one table.
#ifndef SNUFFLEWICK_RULES_DIFFICULTY_H
#define SNUFFLEWICK_RULES_DIFFICULTY_H

#include "rules/game_record.h"

// Points for an eat, a row of the table below.
enum ScoreItem { ScoreAnt, ScorePowerAnt, ScoreBullAnt, ScoreLarva, ScoreQueen, ScoreToken,
                 ScorePerSecond, ScoreAntsCleared, ScoreExtraLifeStep, kScoreItems };

struct DifficultyRules {
    int startingLives;       // at the start of a game
    // The ants' pace: ms per step at stage 1, the end value, and the stage
    // from which the end value holds (a straight slide between them).
    int startPaceMs;
    int endPaceMs;
    int endPaceStage;
    int biteChance;          // in 100, for an ant beside the tongue
    int straightChance;      // in 100, for an ant keeping its heading
    int larvaPeriodMs;       // between two hatchings
    int powerUpGrantMs;      // one grant of a power-up; Extra Life gets half
    int points[kScoreItems];
};

// Indexed by Difficulty: Easy, then Normal (which the tutorial plays too).
constexpr DifficultyRules kDifficultyRules[2] = {
    {
        6,                 // startingLives
        700, 400, 41,      // pace
        40, 50,            // bite, straight
        10000,             // larvaPeriodMs
        8000,              // powerUpGrantMs
        // ant, power ant, bull ant, larva, queen, token, per second left when
        // the queen is eaten, ants cleared (no ant and no larva left), and the
        // score step of an extra life
        {2, 7, 5, 12, 10, 15, 7, 75, 600},
    },
    {
        5,
        500, 350, 31,
        55, 50,
        6000,
        7000,
        {5, 15, 10, 25, 20, 30, 15, 200, 900},
    },
};

inline const DifficultyRules& RulesOf(int difficulty) { return kDifficultyRules[difficulty]; }

#endif
