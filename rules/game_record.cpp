// game_record.cpp -- the one game record of the program.
#include "rules/game_record.h"

GameRecord& GetGameRecord() {
    static GameRecord record;
    return record;
}

void GameRecord::ClearTotals() { totalPlayTime = totalAnts = totalTokens = totalPowerUps = 0; }

void GameRecord::AddStageTotals() {
    totalPlayTime += playTime;
    totalAnts += ants;
    totalTokens += tokens;
    totalPowerUps += powerUps;
}
