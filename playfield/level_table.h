// level_table.h -- the built-in stage and tutorial levels.
#ifndef SNUFFLEWICK_PLAYFIELD_LEVEL_TABLE_H
#define SNUFFLEWICK_PLAYFIELD_LEVEL_TABLE_H

#include <cstdint>

constexpr int kMaxComments = 9;

struct LevelRecord {
    int32_t bonusSeconds;               // the bonus time is (bonusSeconds + 1) * 1000 ms
    const char* map;                    // 28 rows of 50 legend characters, top row first
    int32_t commentIds[kMaxComments];   // text ids in trigger order, ended by the first -1
};

constexpr int kStageRecordCount = 50;
constexpr int kTutorialRecordCount = 2;

// Records 0..49, played in the order the stage table gives.
extern const LevelRecord kStageRecords[kStageRecordCount];
// Tutorial stages 1 and 2.
extern const LevelRecord kTutorialRecords[kTutorialRecordCount];

#endif
