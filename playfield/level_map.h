// level_map.h -- the 50 x 28 grid of a stage: its template and the live copy play changes.
#ifndef SNUFFLEWICK_PLAYFIELD_LEVEL_MAP_H
#define SNUFFLEWICK_PLAYFIELD_LEVEL_MAP_H

#include <string>
#include <vector>

#include "playfield/tile.h"

constexpr int kMapWidth = 50;
constexpr int kMapHeight = 28;
constexpr int kMapCells = kMapWidth * kMapHeight;
// The tongue leaves the snout into this cell; every map keeps it open.
constexpr int kRootCol = 24;
constexpr int kRootRow = 0;

struct LevelMap {
    int width = kMapWidth;
    int height = kMapHeight;
    TileCode cells[kMapCells] = {};  // row-major: (col, row) at row * 50 + col
};

inline bool InsideMap(int col, int row) {
    return col >= 0 && col < kMapWidth && row >= 0 && row < kMapHeight;
}
// Rock outside the grid.
TileCode GetTile(const LevelMap& map, int col, int row);
// Writes inside the grid only.
void SetTile(LevelMap& map, int col, int row, TileCode t);

// The comments of the current level; entry k - 1 belongs to trigger digit k.
using CommentList = std::vector<std::string>;

struct LevelRecord;
// Fills the template and appends the level's comments.
void LoadLevelRecord(const LevelRecord& record, LevelMap& templateMap, CommentList& comments);
// The level's full bonus countdown in ms.
int LevelBonusTimeMs(const LevelRecord& record);

#endif
