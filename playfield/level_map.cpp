// level_map.cpp -- decoding a level record and rebuilding the live grid from it.
#include "playfield/level_map.h"

#include "core/text_table.h"
#include "playfield/level_table.h"

// Gives bounds-checked access to the grid, so callers can probe past an edge cell, and fills a
// template from a record's row-major map text.
TileCode GetTile(const LevelMap& map, int col, int row) {
    if (!InsideMap(col, row)) return Rock;
    return map.cells[row * kMapWidth + col];
}

void SetTile(LevelMap& map, int col, int row, TileCode t) {
    if (InsideMap(col, row)) map.cells[row * kMapWidth + col] = t;
}

// A record with bonusSeconds 59 gives 60000 ms.
int LevelBonusTimeMs(const LevelRecord& record) { return (record.bonusSeconds + 1) * 1000; }

void LoadLevelRecord(const LevelRecord& record, LevelMap& templateMap, CommentList& comments) {
    const char* text = record.map;
    for (int row = 0; row < kMapHeight; ++row)
        for (int col = 0; col < kMapWidth; ++col)
            SetTile(templateMap, col, row, static_cast<TileCode>(LegendIndex(*text++)));
    // A record using all nine ids has no -1; the array's end stops the loop.
    for (int id : record.commentIds) {
        if (id < 0) break;
        comments.push_back(GetText(id));
    }
}
