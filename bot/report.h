// report.h -- the bot's results as a plain table for the terminal or a Markdown table for the docs.
#ifndef SNUFFLEWICK_BOT_REPORT_H
#define SNUFFLEWICK_BOT_REPORT_H

#include <string>
#include <vector>

#include "bot/stage_run.h"

// One row per stage: its Easy and Normal results (either may be missing).
struct StageRow {
    int stage = 0;
    bool haveEasy = false, haveNormal = false;
    StageResult easy, normal;
};

std::vector<StageRow> GroupByStage(const std::vector<StageResult>& results);
std::string PlainTable(const std::vector<StageRow>& rows);
std::string MarkdownTable(const std::vector<StageRow>& rows);

#endif
