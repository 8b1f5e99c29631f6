// play_state.h -- the state of the game in progress that the rules of play work on.
#ifndef SNUFFLEWICK_RULES_PLAY_STATE_H
#define SNUFFLEWICK_RULES_PLAY_STATE_H

#include "rules/game_record.h"

enum Direction { DirectionNone = 0, DirectionRetract, DirectionUp, DirectionDown, DirectionRight, DirectionLeft };

// 0 running, 1 paused with the box still to draw, 2 paused with the box drawn.
enum PauseState { Running = 0, PausedBoxPending = 1, PausedBoxDrawn = 2 };

constexpr int kPowerUpKindCount = 7;

// One instance, owned by the play mode; start values are those at program start.
struct PlayState {
    int lives = 1;
    int sceneNumber = 1;            // -1: none, the next stage restarts the scene music
    GameType gameType = GameNormal;
    Difficulty difficulty = DifficultyEasy;
    Direction direction = DirectionNone;
    bool stageComplete = false;
    int bonusTimer = 0;             // ms; 0 means stopped
    int levelBonusTime = 0;         // ms, the full countdown of the level
    int deathTimer = 0;             // ms; 0 when not dying
    int larvaTimer = 0;
    int larvaPeriod = 0;            // ms
    int hatchedCount = 0;
    bool gameInProgress = false;
    bool commentShowing = false;
    int commentIndex = 0;           // k > 0: comment k to draw; -k: comment k drawn
    PauseState pauseState = Running;
    int powerUpTimers[kPowerUpKindCount] = {};  // ms left per PowerUpKind; 0 inactive
    int tongueStepPeriod = 95;      // ms per tongue step
    int antStepPeriod = 700;        // ms per ant step
    int lastShownSeconds = -1;      // whole bonus seconds last drawn
    int tongueTimer = 0;            // ms towards the next tongue step
    int antTimer = 0;               // ms towards the next ant step
};

#endif
