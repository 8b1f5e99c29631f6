// game_record.h -- the game in progress as the screens after a stage read it: the stage and the game totals.
#ifndef SNUFFLEWICK_RULES_GAME_RECORD_H
#define SNUFFLEWICK_RULES_GAME_RECORD_H

#include <cstdint>

enum GameType { GameTutorial = 0, GameEasy = 1, GameNormal = 2 };

// 0 Easy; 1 Normal and Tutorial: the column of every two-valued rule table.
enum Difficulty { DifficultyEasy = 0, DifficultyNormal = 1 };

struct GameRecord {
    int32_t score = 0;
    int32_t stage = 1;            // the stage being played; raised when one is won
    // Statistics of the current stage.
    int32_t playTime = 0;         // ms
    int32_t ants = 0;
    int32_t antPoints = 0;
    int32_t tokens = 0;
    int32_t tokenPoints = 0;
    int32_t powerUps = 0;
    int32_t timeLeftSeconds = 0;
    int32_t timeBonus = 0;
    int32_t stageBonusTime = 0;   // ms
    int32_t clearedBonus = 0;
    int32_t stageScore = 0;
    bool won = false;
    // Totals of the whole game, summed as each stage ends, for the end-of-game screen.
    int32_t totalPlayTime = 0;    // ms
    int32_t totalAnts = 0;
    int32_t totalTokens = 0;
    int32_t totalPowerUps = 0;

    void ClearTotals();
    // Adds the stage just ended (time, tokens, power-ups, ants) to the totals.
    void AddStageTotals();
};

#endif
