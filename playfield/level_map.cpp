// level_map.cpp -- decoding a level record and rebuilding the live grid from it.
#include "playfield/level_map.h"

#include "core/random.h"
#include "core/text_table.h"
#include "playfield/level_table.h"
#include "playfield/map_renderer.h"
#include "playfield/tongue.h"
#include "rules/ants.h"
#include "rules/game_record.h"
#include "rules/play_state.h"
#include "rules/power_ups.h"

LevelMap templateMap;
LevelMap liveMap;

TileCode GetTile(const LevelMap& map, int col, int row) {
    if (!InsideMap(col, row)) return Rock;
    return map.cells[row * kMapWidth + col];
}

void SetTile(LevelMap& map, int col, int row, TileCode t) {
    if (InsideMap(col, row)) map.cells[row * kMapWidth + col] = t;
}

bool IsActiveAntTile(int t) {
    if (t == BullAnt) return true;
    return (t == Ant || t == PowerAnt) && !IsPowerUpActive(AntFreeze);
}

CommentList& GetCommentList() {
    static CommentList comments;
    return comments;
}

void LoadLevelRecord(const LevelRecord& record) {
    GetPlayState().levelBonusTime = (record.bonusSeconds + 1) * 1000;
    const char* text = record.map;
    for (int row = 0; row < kMapHeight; ++row)
        for (int col = 0; col < kMapWidth; ++col)
            SetTile(templateMap, col, row, static_cast<TileCode>(LegendIndex(*text++)));
    for (int id : record.commentIds) {
        if (id < 0) break;
        GetCommentList().push_back(GetText(id));
    }
}

void ResetStage(SDL_Surface* screen) {
    PlayState& play = GetPlayState();
    SeedRandom(GetGameRecord().stage);
    play.direction = DirectionNone;
    play.stageComplete = false;
    play.hatchedCount = 0;
    ClearAnts();
    GetLarvaList().clear();
    play.larvaPeriod = LarvaPeriodMs(play.difficulty);
    for (int row = 0; row < kMapHeight; ++row) {
        for (int col = 0; col < kMapWidth; ++col) {
            TileCode t = GetTile(templateMap, col, row);
            SetTile(liveMap, col, row, t);
            if (t == Larva) GetLarvaList().push_back({col, row});
            if (t == Ant || t == PowerAnt || t == BullAnt) CreateAnt(nullptr, col, row, t);
        }
    }
    ResetTongue();
    RedrawPlayfield(screen);
}
