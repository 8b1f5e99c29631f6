// level_draft.cpp -- painting, shapes and undo on a level being edited.
#include "playfield/level_draft.h"

#include <algorithm>
#include <cstdlib>

#include "playfield/level_map.h"

namespace {
char& CellOf(std::string& map, int col, int row) { return map[row * kMapWidth + col]; }
constexpr int kDefaultBonusSeconds = 30;

// Point i of the steps + 1 points of a straight run from (c0, r0) to (c1, r1),
// rounded to the nearest cell so diagonals come out even.
void LinePoint(int c0, int r0, int c1, int r1, int i, int steps, int& c, int& r) {
    c = c0;
    r = r0;
    if (steps == 0) return;
    c += ((c1 - c0) * 2 * i + (c1 >= c0 ? steps : -steps)) / (2 * steps);
    r += ((r1 - r0) * 2 * i + (r1 >= r0 ? steps : -steps)) / (2 * steps);
}
}  // namespace

LevelFile EmptyLevel() {
    LevelFile level;
    level.map.assign(kMapCells, kTileLegend[Dirt]);
    CellOf(level.map, kRootCol, kRootRow) = kTileLegend[Tunnel];
    level.bonusSeconds = kDefaultBonusSeconds;
    level.scene = 1;
    return level;
}

DraftCounts CountDraft(const std::string& map) {
    DraftCounts counts;
    for (char ch : map) {
        switch (LegendIndex(ch)) {
            case Ant: ++counts.ants; break;
            case PowerAnt: ++counts.powerAnts; break;
            case BullAnt: ++counts.bullAnts; break;
            case Larva: ++counts.larvae; break;
            case Queen: ++counts.queens; break;
            case Token: ++counts.tokens; break;
            default: if (IsItemTile(LegendIndex(ch))) ++counts.items; break;
        }
    }
    counts.queens /= 4;
    return counts;
}

LevelDraft::LevelDraft(LevelFile level) : level_(std::move(level)), saved_(level_) {}

void LevelDraft::PushUndo(const LevelFile& before) {
    if (before == level_) return;  // a step that changed nothing is no step
    undo_.push_back(before);
    if (static_cast<int>(undo_.size()) > kUndoSteps) undo_.erase(undo_.begin());
    redo_.clear();
}

void LevelDraft::Replace(const LevelFile& level) {
    LevelFile before = level_;
    level_ = level;
    PushUndo(before);
}

void LevelDraft::SetCell(int col, int row, TileCode kind) {
    if (!InsideMap(col, row)) return;
    char& cell = CellOf(level_.map, col, row);
    if (LegendIndex(cell) == Queen && kind != Queen) ClearQueenAt(col, row);
    cell = kTileLegend[kind];
}

void LevelDraft::ClearQueenAt(int, int) {
    // A map holds one queen: painting over any part of her takes all of her away.
    for (char& cell : level_.map)
        if (LegendIndex(cell) == Queen) cell = kTileLegend[Tunnel];
}

void LevelDraft::Paint(int col, int row, TileCode kind) {
    if (kind != Queen) {
        SetCell(col, row, kind);
        return;
    }
    // The queen moves to where she is painted.
    ClearQueenAt(col, row);
    col = std::clamp(col, 0, kMapWidth - 2);
    row = std::clamp(row, 0, kMapHeight - 2);
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) CellOf(level_.map, col + dx, row + dy) = kTileLegend[Queen];
}

void LevelDraft::BeginStroke(int col, int row) {
    strokeStart_ = level_;
    strokeCol_ = col;
    strokeRow_ = row;
    inStroke_ = true;
}

void LevelDraft::StrokeTo(int col, int row, DraftShape shape, TileCode kind) {
    if (!inStroke_) return;
    if (shape == DraftShape::Pen) {
        // The pen paints the straight run since the last point, so a fast drag leaves no gaps.
        int c0 = strokeCol_, r0 = strokeRow_;
        strokeCol_ = col;
        strokeRow_ = row;
        if (kind == Queen) {
            Paint(col, row, kind);
            return;
        }
        PaintRun(c0, r0, col, row, kind);
        return;
    }
    // A shape starts again from the map as the stroke found it.
    level_.map = strokeStart_.map;
    if (kind == Queen) {
        Paint(col, row, kind);
        return;
    }
    if (shape == DraftShape::Rectangle) {
        for (int r = std::min(row, strokeRow_); r <= std::max(row, strokeRow_); ++r)
            for (int c = std::min(col, strokeCol_); c <= std::max(col, strokeCol_); ++c) Paint(c, r, kind);
        return;
    }
    PaintRun(strokeCol_, strokeRow_, col, row, kind);
}

void LevelDraft::PaintRun(int c0, int r0, int c1, int r1, TileCode kind) {
    int steps = std::max(std::abs(c1 - c0), std::abs(r1 - r0));
    for (int i = 0; i <= steps; ++i) {
        int c, r;
        LinePoint(c0, r0, c1, r1, i, steps, c, r);
        Paint(c, r, kind);
    }
}

void LevelDraft::EndStroke() {
    if (!inStroke_) return;
    inStroke_ = false;
    PushUndo(strokeStart_);
}

void LevelDraft::SetName(const std::string& name) {
    LevelFile before = level_;
    level_.name = name.substr(0, kMaxLevelNameLength);
    PushUndo(before);
}

void LevelDraft::SetScene(int scene) {
    LevelFile before = level_;
    level_.scene = std::clamp(scene, 1, kLevelSceneCount);
    PushUndo(before);
}

void LevelDraft::SetBonusSeconds(int seconds) {
    LevelFile before = level_;
    level_.bonusSeconds = std::clamp(seconds, 0, kMaxLevelBonusSeconds);
    PushUndo(before);
}

bool LevelDraft::Undo() {
    if (undo_.empty() || inStroke_) return false;
    redo_.push_back(level_);
    level_ = undo_.back();
    undo_.pop_back();
    return true;
}

bool LevelDraft::Redo() {
    if (redo_.empty() || inStroke_) return false;
    undo_.push_back(level_);
    level_ = redo_.back();
    redo_.pop_back();
    return true;
}
