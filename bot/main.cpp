// main.cpp -- snufflewick-bot: plays stages of the real game headless and reports how each went.
//
//   snufflewick-bot --all                          every stage, Easy and Normal
//   snufflewick-bot --stage 7 --difficulty normal  one stage (--stage takes N or N-M; repeatable)
//   snufflewick-bot --all --markdown               the table for docs/campaign.md
//   snufflewick-bot --tutorial                     the two tutorial stages
//   snufflewick-bot --all --bonus-seconds --jobs 6 each stage's bonus seconds, proposed from eight runs
// Other options: --jobs N (games played at once, default 1), --trace (each change of the bot's mind on standard error), --skip-absent (a stage past the last one exits with 77, a skip
// for ctest), --frame-ms N (the fake clock's frame, default 16), --data DIR
// (the game's data folder; default the source tree's). Exit status 0 when every
// stage played was won, 1 when one was lost, 2 for a bad command line.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bot/bonus_seconds.h"
#include "bot/child_runs.h"
#include "bot/report.h"
#include "rules/stages.h"

namespace {
constexpr int kDefaultFrameMs = 16;
constexpr int kSkipStatus = 77;
constexpr int kPlayLimitMs = 10 * 60 * 1000;  // a stage not won in ten minutes counts as lost

struct Options {
    std::vector<int> stages;
    std::vector<GameType> types = {GameEasy, GameNormal};
    bool tutorial = false;
    bool markdown = false;
    bool bonusSeconds = false;  // propose each stage's bonus seconds from many runs
    int jobs = 1;
    bool trace = false;       // every change of the bot's decision on standard error
    bool skipAbsent = false;  // a stage past the campaign's end is a skip (status 77), for the test command
    int frameMs = kDefaultFrameMs;
    std::string dataDir = SNUFFLEWICK_DATA_DIR;
};

int Usage(const char* problem) {
    std::fprintf(stderr,
                 "snufflewick-bot: %s\n"
                 "usage: snufflewick-bot (--all | --stage N[-M] ... | --tutorial) [--difficulty easy|normal|both]\n"
                 "                       [--markdown] [--bonus-seconds] [--jobs N] [--trace] [--frame-ms N] [--data DIR]\n",
                 problem);
    return 2;
}

bool ParseNumber(const char* text, int& value) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 1 || v > 100000) return false;
    value = static_cast<int>(v);
    return true;
}

// "N" or "N-M", each within the campaign.
bool ParseStages(const char* text, std::vector<int>& stages) {
    std::string s = text;
    size_t dash = s.find('-');
    int first = 0, last = 0;
    if (dash == std::string::npos) {
        if (!ParseNumber(s.c_str(), first)) return false;
        last = first;
    } else if (!ParseNumber(s.substr(0, dash).c_str(), first) || !ParseNumber(s.substr(dash + 1).c_str(), last)) {
        return false;
    }
    if (first > last) return false;
    for (int n = first; n <= last; ++n) stages.push_back(n);
    return true;
}

// Returns 0 to go on, or the exit status of a bad command line.
int ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!std::strcmp(a, "--all")) {
            for (int n = 1; n <= LastStage; ++n) o.stages.push_back(n);
        } else if (!std::strcmp(a, "--tutorial")) {
            o.tutorial = true;
        } else if (!std::strcmp(a, "--bonus-seconds")) {
            o.bonusSeconds = true;
        } else if (!std::strcmp(a, "--jobs")) {
            if (!value || !ParseNumber(value, o.jobs) || o.jobs > 64) return Usage("--jobs needs 1 to 64");
            ++i;
        } else if (!std::strcmp(a, "--trace")) {
            o.trace = true;
        } else if (!std::strcmp(a, "--skip-absent")) {
            o.skipAbsent = true;
        } else if (!std::strcmp(a, "--markdown")) {
            o.markdown = true;
        } else if (!std::strcmp(a, "--stage")) {
            if (!value || !ParseStages(value, o.stages))
                return Usage(("--stage needs a stage from 1 to " + std::to_string(LastStage) + " or a range").c_str());
            ++i;
        } else if (!std::strcmp(a, "--difficulty")) {
            if (!value) return Usage("--difficulty needs easy, normal or both");
            if (!std::strcmp(value, "easy")) o.types = {GameEasy};
            else if (!std::strcmp(value, "normal")) o.types = {GameNormal};
            else if (!std::strcmp(value, "both")) o.types = {GameEasy, GameNormal};
            else return Usage("--difficulty needs easy, normal or both");
            ++i;
        } else if (!std::strcmp(a, "--frame-ms")) {
            if (!value || !ParseNumber(value, o.frameMs) || o.frameMs > 150) return Usage("--frame-ms needs 1 to 150");
            ++i;
        } else if (!std::strcmp(a, "--data")) {
            if (!value) return Usage("--data needs a folder");
            o.dataDir = value;
            ++i;
        } else {
            return Usage((std::string("unknown option ") + a).c_str());
        }
    }
    if (o.stages.empty() && !o.tutorial) return Usage("nothing to play");
    for (int n : o.stages) {
        if (n <= LastStage) continue;
        if (o.skipAbsent) return kSkipStatus;
        return Usage(("the campaign has stages 1 to " + std::to_string(LastStage)).c_str());
    }
    return 0;
}

void PrintTutorial(const StageResult& r) {
    std::printf("tutorial %d: %s, %d lives lost, %.1f s, %d points\n", r.stage, r.won ? "won" : "LOST", r.livesLost,
                r.playMs / 1000.0, r.points);
}
}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (int status = ParseOptions(argc, argv, options)) {
        if (status == kSkipStatus) std::printf("stage not in the campaign: skipped\n");
        return status;
    }
    if (chdir(options.dataDir.c_str()) != 0) {
        std::fprintf(stderr, "snufflewick-bot: cannot enter the data folder %s\n", options.dataDir.c_str());
        return 2;
    }
    bool allWon = true;
    if (options.tutorial) {
        std::vector<PlayRequest> tutorial = {{1, GameTutorial, options.frameMs}, {2, GameTutorial, options.frameMs}};
        for (const StageResult& r : PlayInChildren(tutorial, options.jobs, kPlayLimitMs, options.trace)) {
            PrintTutorial(r);
            allWon = allWon && r.won;
        }
    }
    if (options.bonusSeconds) {
        BonusProposal proposal = ProposeBonusSeconds(options.stages, options.jobs, kPlayLimitMs);
        std::fputs(proposal.table.c_str(), stdout);
        return proposal.allWon && allWon ? 0 : 1;
    }
    std::vector<PlayRequest> requests;
    for (int n : options.stages)
        for (GameType type : options.types) requests.push_back({n, type, options.frameMs});
    std::vector<StageResult> results = PlayInChildren(requests, options.jobs, kPlayLimitMs, options.trace);
    for (const StageResult& r : results) allWon = allWon && r.won;
    if (!results.empty()) {
        std::vector<StageRow> rows = GroupByStage(results);
        std::fputs((options.markdown ? MarkdownTable(rows) : PlainTable(rows)).c_str(), stdout);
    }
    return allWon ? 0 : 1;
}
