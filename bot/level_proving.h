// level_proving.h -- the bot proves a level of the player's own: plays it, keeps the won run, suggests its bonus time.
#ifndef SNUFFLEWICK_BOT_LEVEL_PROVING_H
#define SNUFFLEWICK_BOT_LEVEL_PROVING_H

#include "bot/stage_run.h"
#include "playfield/level_file.h"
#include "rules/replay_file.h"

struct LevelProving {
    StageResult result;
    Replay replay;           // the run, marked as played on the level (rules/level_proof.h)
    bool haveReplay = false;
    int suggestedBonusSeconds = 0;  // from the bot's time, as the campaign's are
};

// A level not won in this much play counts as lost.
constexpr int kLevelProvingLimitMs = 10 * 60 * 1000;

// Plays level with the precise bot as a game of type. No SDL, no shared state:
// safe on a thread of its own while the game goes on.
LevelProving ProveLevel(const LevelFile& level, GameType type, int frameMs = 16, int limitMs = kLevelProvingLimitMs);

// The bonus seconds a level the bot won in playMs should get: time for a good
// player, never below what a player would notice.
int SuggestBonusSeconds(int playMs);

#endif
