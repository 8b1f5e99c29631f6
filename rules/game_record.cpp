// game_record.cpp -- the totals of a game, summed stage by stage.
#include "rules/game_record.h"

void GameRecord::ClearTotals() { totalPlayTime = totalAnts = totalTokens = totalPowerUps = 0; }

void GameRecord::AddStageTotals() {
    totalPlayTime += playTime;
    totalAnts += ants;
    totalTokens += tokens;
    totalPowerUps += powerUps;
}
