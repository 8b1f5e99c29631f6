// stage_run.h -- one stage played by the bot from its start to its end, and what came of it.
#ifndef SNUFFLEWICK_BOT_STAGE_RUN_H
#define SNUFFLEWICK_BOT_STAGE_RUN_H

#include <memory>

#include "bot/headless_game.h"
#include "rules/game_record.h"

struct StageResult {
    int stage = 0;
    GameType type = GameNormal;
    bool won = false;      // the queen eaten (or the bonus timer run out) with a life left
    int livesLost = 0;
    int playMs = 0;        // the stage's play time, as its summary counts it
    int points = 0;        // the score the stage earned
    int bonusSecondsLeft = 0;
};

// Plays the stage from its own start with frames of frameMs until it is won,
// the last life is gone or limitMs of play have passed.
StageResult PlayStage(HeadlessGame& game, int stage, GameType type, int frameMs, int limitMs, bool trace = false);
// The same for a level of the player's own, played as a game of its own.
StageResult PlayLevel(HeadlessGame& game, std::shared_ptr<const LevelFile> level, GameType type, int frameMs,
                      int limitMs, bool trace = false);

#endif
