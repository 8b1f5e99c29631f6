// level_table.cpp -- choosing a stage's level. The tables themselves are compiled from
// playfield/levels/*.level when the game is built (cmake/levels.cmake).
#include "playfield/level_table.h"

#include "rules/game_record.h"
#include "rules/stages.h"

const LevelRecord& SelectLevelRecord(int gameType, int stage) {
    if (gameType == GameTutorial) return kTutorialRecords[stage == 2 ? 1 : 0];
    return kStageRecords[kStageOrder[stage - 1]];
}
