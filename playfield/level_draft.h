// level_draft.h -- a level being edited: painting cells, shapes, undo and redo, what it holds.
//
// The level editor's whole state apart from the screen: it paints with the
// map's legend kinds, keeps every finished stroke as an undo step, and counts
// what the map holds. Nothing here draws.
#ifndef SNUFFLEWICK_PLAYFIELD_LEVEL_DRAFT_H
#define SNUFFLEWICK_PLAYFIELD_LEVEL_DRAFT_H

#include <string>
#include <vector>

#include "playfield/level_file.h"
#include "playfield/tile.h"

// The kinds the editor paints with, in palette order: every legend kind but
// the tongue and the tutorial triggers.
constexpr TileCode kPaintKinds[] = {
    Tunnel, Dirt, HiddenRock, Rock, Ant, PowerAnt, BullAnt, Larva, Queen,
    Token, ExtraLifeItem, SteelItem, FastItem, FreezeItem, DrillItem, PauseItem, StaticItem,
};
constexpr int kPaintKindCount = sizeof(kPaintKinds) / sizeof(kPaintKinds[0]);

enum class DraftShape { Pen, Line, Rectangle };

// Undo keeps at least this many steps.
constexpr int kUndoSteps = 200;

// A map with nothing dug but the root cell: the editor's empty start.
LevelFile EmptyLevel();

struct DraftCounts {
    int ants = 0, powerAnts = 0, bullAnts = 0, larvae = 0, queens = 0, tokens = 0, items = 0;
};
DraftCounts CountDraft(const std::string& map);

class LevelDraft {
public:
    explicit LevelDraft(LevelFile level = EmptyLevel());

    const LevelFile& Level() const { return level_; }
    // Replaces the whole level (open, new, a copy of a stage): one undo step.
    void Replace(const LevelFile& level);

    // A stroke is one undo step, however many cells it paints. A shape from
    // the cell the stroke began at to (col, row) is painted anew at every
    // call, so a line or rectangle follows the mouse until the stroke ends.
    void BeginStroke(int col, int row);
    void StrokeTo(int col, int row, DraftShape shape, TileCode kind);
    void EndStroke();
    bool InStroke() const { return inStroke_; }

    // A queen covers the 2 x 2 block whose top-left cell is (col, row), moved
    // in where it would leave the map; any other kind covers one cell. Painting
    // over part of a queen clears the rest of her.
    void Paint(int col, int row, TileCode kind);

    void SetName(const std::string& name);
    void SetScene(int scene);             // 1..10
    void SetBonusSeconds(int seconds);    // clamped to 0..kMaxLevelBonusSeconds

    bool Undo();
    bool Redo();
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }

    // Changed since the last MarkSaved (or since it was made).
    bool Dirty() const { return level_ != saved_; }
    void MarkSaved() { saved_ = level_; }

private:
    void PushUndo(const LevelFile& before);
    void ClearQueenAt(int col, int row);
    void SetCell(int col, int row, TileCode kind);
    // The straight run of cells from (c0, r0) to (c1, r1), both ends included.
    void PaintRun(int c0, int r0, int c1, int r1, TileCode kind);

    LevelFile level_;
    LevelFile saved_;
    std::vector<LevelFile> undo_, redo_;
    LevelFile strokeStart_;
    int strokeCol_ = 0, strokeRow_ = 0;
    bool inStroke_ = false;
};

#endif
