// level_rules.cpp -- the root, the queen and its way from the root, the comment triggers.
#include "playfield/level_rules.h"

#include <deque>

#include "playfield/level_file.h"
#include "playfield/level_map.h"
#include "playfield/tile.h"

namespace {
std::string Cell(int col, int row) { return "(" + std::to_string(col) + ", " + std::to_string(row) + ")"; }

// Does no bounds check: the map must hold kMapCells characters, and callers test the cell with
// InsideMap first or pass the root.
int TileAt(const std::string& map, int col, int row) { return LegendIndex(map[row * kMapWidth + col]); }

// Every cell the tongue can reach from the root: through anything not solid,
// and through dirt too when the map carries a drill (hidden rock and rock stop
// even the drill).
std::vector<bool> Reachable(const std::string& map) {
    // One drill item anywhere in the map opens dirt for the whole search.
    bool drill = map.find(kTileLegend[DrillItem]) != std::string::npos;
    auto passable = [&](int t) { return !IsSolidTile(t) || (drill && t == Dirt); };
    std::vector<bool> seen(kMapCells, false);
    std::deque<int> todo;
    // A root that cannot be entered leaves the queue empty, so no cell counts as reached.
    if (passable(TileAt(map, kRootCol, kRootRow))) {
        seen[kRootRow * kMapWidth + kRootCol] = true;
        todo.push_back(kRootRow * kMapWidth + kRootCol);
    }
    constexpr int kSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    while (!todo.empty()) {
        int at = todo.front();
        todo.pop_front();
        for (const auto& step : kSteps) {
            int col = at % kMapWidth + step[0], row = at / kMapWidth + step[1];
            // InsideMap has to come first: it keeps the index in range and stops a step left from
            // column 0 landing on the last cell of the row above. Marking a cell as seen when it
            // is queued, not when it is taken out, lets it enter the queue at most once.
            if (!InsideMap(col, row) || seen[row * kMapWidth + col] || !passable(TileAt(map, col, row))) continue;
            seen[row * kMapWidth + col] = true;
            todo.push_back(row * kMapWidth + col);
        }
    }
    return seen;
}

void CheckQueen(const std::string& map, std::vector<LevelProblem>* problems) {
    // Filled in row-major order, so a block's top-left cell comes first: a queen at (10, 5) gives
    // 260, 261, 310, 311.
    std::vector<int> queen;
    for (int i = 0; i < kMapCells; ++i)
        if (LegendIndex(map[i]) == Queen) queen.push_back(i);
    if (queen.empty()) return;  // a bonus level
    int col = queen[0] % kMapWidth, row = queen[0] / kMapWidth;
    // The size test guards the reads of queen[1] to queen[3]. The column test rejects cells such
    // as 49 and 50, neighbours by index but on different rows.
    bool block = queen.size() == 4 && col + 1 < kMapWidth && row + 1 < kMapHeight && queen[1] == queen[0] + 1 &&
                 queen[2] == queen[0] + kMapWidth && queen[3] == queen[0] + kMapWidth + 1;
    if (!block) {
        problems->push_back({col, row, "the queen is not one 2 x 2 block: " + std::to_string(queen.size()) +
                                           " queen cells, the first at " + Cell(col, row)});
        return;
    }
    std::vector<bool> reached = Reachable(map);
    // Reaching one of the four cells is enough.
    for (int i : queen)
        if (reached[i]) return;
    problems->push_back({col, row, "the queen at " + Cell(col, row) + " cannot be reached from the root"});
}
}  // namespace

std::vector<LevelProblem> CheckLevelRules(const LevelFile& level) {
    std::vector<LevelProblem> problems;
    const std::string& map = level.map;
    // A map of the wrong size is reported alone, because everything below indexes kMapCells
    // characters.
    if (map.size() != static_cast<size_t>(kMapCells)) {
        problems.push_back({-1, -1, "the map has " + std::to_string(map.size()) + " cells, not " +
                                        std::to_string(kMapCells)});
        return problems;
    }
    for (int i = 0; i < kMapCells; ++i) {
        int col = i % kMapWidth, row = i / kMapWidth, t = LegendIndex(map[i]);
        if (t < 0) {
            problems.push_back({col, row, "unknown map character '" + std::string(1, map[i]) + "' at " + Cell(col, row)});
        } else if (t == Tongue) {
            // With two comments, Comment1 and the code after it (offsets 0 and 1) pass, and offset
            // 2 is reported.
            problems.push_back({col, row, "a tongue cell at " + Cell(col, row) + ": the game lays the tongue"});
        } else if (IsCommentTile(t) && t - Comment1 >= static_cast<int>(level.commentIds.size())) {
            problems.push_back({col, row, "comment trigger '" + std::string(1, map[i]) + "' at " + Cell(col, row) +
                                              " but the level has " + std::to_string(level.commentIds.size()) +
                                              " comments"});
        }
    }
    // The root and queen checks run only on a map whose cells all passed.
    if (!problems.empty()) return problems;
    if (TileAt(map, kRootCol, kRootRow) != Tunnel)
        problems.push_back({kRootCol, kRootRow, "the root " + Cell(kRootCol, kRootRow) + " is not a tunnel"});
    CheckQueen(map, &problems);
    return problems;
}

std::string LevelProblemText(const std::string& fileName, int firstMapLine, const LevelProblem& problem) {
    if (problem.col < 0) return fileName + ": " + problem.message;
    // The map's first cell stands in column 2 of its line, so the root (24, 0) with firstMapLine 5
    // is reported at 5:26.
    return fileName + ":" + std::to_string(firstMapLine + problem.row) + ":" + std::to_string(problem.col + 2) +
           ": " + problem.message;
}
