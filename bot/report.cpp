// report.cpp -- counting a stage's creatures from its map and laying out the bot's results.
#include "bot/report.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "core/text_table.h"
#include "playfield/level_table.h"
#include "rules/stages.h"

namespace {
// Turns bot results into text tables. GroupByStage merges the separate Easy and Normal results
// into one row per stage, and either table function then passes each row through Cells, which adds
// counts read from the stage's map and turns missing results into dashes. The headings and the
// cells share one column order, so a column must be added to both at the same position.
struct MapCounts {
    int ants = 0, bullAnts = 0, larvae = 0, tokens = 0;
};

// Scans the map as a flat run of 1400 characters, which the record must supply in full because no
// terminator is looked for. Both 'a' and 'p' count as ants.
MapCounts CountMap(int stage) {
    MapCounts n;
    const char* map = SelectLevelRecord(GameNormal, stage).map;
    for (int i = 0; i < 1400; ++i) {
        char c = map[i];
        n.ants += c == 'a' || c == 'p';
        n.bullAnts += c == 'B';
        n.larvae += c == 'L';
        n.tokens += c == '$';
    }
    return n;
}

std::string Seconds(const StageResult& r, bool have) {
    if (!have) return "-";
    char text[32];
    // A win after 83400 ms prints "83.4"; a loss after the same time prints "LOST 83.4".
    std::snprintf(text, sizeof text, r.won ? "%.1f" : "LOST %.1f", r.playMs / 1000.0);
    return text;
}

std::string Number(int value, bool have) { return have ? std::to_string(value) : "-"; }

std::string Line(const char* format, const std::vector<std::string>& cells) {
    std::string out;
    char buffer[512];
    for (const std::string& cell : cells) {
        // The format must hold exactly one %s. A cell that would overflow the buffer is cut to
        // fit, not written past its end.
        std::snprintf(buffer, sizeof buffer, format, cell.c_str());
        out += buffer;
    }
    return out;
}

std::vector<std::string> Cells(const StageRow& row) {
    MapCounts counts = CountMap(row.stage);
    return {std::to_string(row.stage),
            std::to_string(SceneOfStage(row.stage)),
            GetText(TextSceneName1 + SectionOfStage(row.stage) - 1),
            std::to_string(counts.ants),
            std::to_string(counts.bullAnts),
            Seconds(row.easy, row.haveEasy),
            Seconds(row.normal, row.haveNormal),
            Number(row.easy.livesLost, row.haveEasy) + " / " + Number(row.normal.livesLost, row.haveNormal),
            Number(row.easy.points, row.haveEasy) + " / " + Number(row.normal.points, row.haveNormal)};
}

const std::vector<std::string> kHeadings = {"Stage", "Scene", "Section", "Ants", "Bull ants", "Bot time Easy (s)",
                                            "Bot time Normal (s)", "Lives lost E / N", "Points E / N"};
}  // namespace

std::vector<StageRow> GroupByStage(const std::vector<StageResult>& results) {
    std::map<int, StageRow> rows;
    for (const StageResult& r : results) {
        // The first result for a stage creates its row with both have flags false; a second result
        // of the same stage and type replaces the earlier one. The map's key order leaves the list
        // sorted by stage.
        StageRow& row = rows[r.stage];
        row.stage = r.stage;
        if (r.type == GameEasy) {
            row.easy = r;
            row.haveEasy = true;
        } else {
            row.normal = r;
            row.haveNormal = true;
        }
    }
    std::vector<StageRow> list;
    for (auto& entry : rows) list.push_back(entry.second);
    return list;
}

std::string PlainTable(const std::vector<StageRow>& rows) {
    std::vector<std::vector<std::string>> lines = {kHeadings};
    for (const StageRow& row : rows) lines.push_back(Cells(row));
    std::vector<size_t> width(kHeadings.size(), 0);
    for (const auto& line : lines)
        for (size_t i = 0; i < line.size(); ++i) width[i] = std::max(width[i], line[i].size());
    std::string out;
    for (const auto& line : lines) {
        // Each width is the longest cell of its column, headings included, so the subtraction
        // can't wrap below zero. In a column 9 wide, "12" gets 9 spaces: 7 to fill it and 2 as the
        // gap. Sizes are bytes, not screen columns.
        for (size_t i = 0; i < line.size(); ++i) out += line[i] + std::string(width[i] - line[i].size() + 2, ' ');
        out += "\n";
    }
    return out;
}

std::string MarkdownTable(const std::vector<StageRow>& rows) {
    std::string out = "|" + Line(" %s |", kHeadings) + "\n|";
    for (size_t i = 0; i < kHeadings.size(); ++i) out += "---|";
    out += "\n";
    for (const StageRow& row : rows) out += "|" + Line(" %s |", Cells(row)) + "\n";
    return out;
}
