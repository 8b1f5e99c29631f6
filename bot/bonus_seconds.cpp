// bonus_seconds.cpp -- eight runs a stage, their median, and the bonus time that leaves a good player some seconds.
#include "bot/bonus_seconds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bot/parallel_runs.h"
#include "playfield/level_table.h"
#include "rules/stages.h"

namespace {
constexpr int kFrameLengthsMs[] = {10, 16, 25, 33};
constexpr GameType kTypes[] = {GameEasy, GameNormal};
constexpr double kGoodPlayerFactor = 1.3;  // a good player is this much slower than the bot at most
constexpr int kMinBonusSeconds = 12;       // below this nobody but the bot would see a bonus
// The 2 stands for the two entries of kTypes, so 4 frame lengths give 8 runs; a type added there
// must change it too, or the result indexing below slips.
constexpr int kRunsPerStage = sizeof(kFrameLengthsMs) / sizeof(kFrameLengthsMs[0]) * 2;

// Takes its own copy to sort, so the caller's order stays. An even count averages the middle two:
// 20000, 22000, 24000 and 30000 ms give 23.0 s.
double MedianSeconds(std::vector<int> ms) {
    std::sort(ms.begin(), ms.end());
    size_t n = ms.size();
    if (n == 0) return 0;
    return (n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2.0) / 1000.0;
}
}  // namespace

BonusProposal ProposeBonusSeconds(const std::vector<int>& stages, int jobs, int limitMs) {
    std::vector<PlayRequest> requests;
    // Stages go outermost so that the runs of stage s fill one block, results[s * 8] to results[s
    // * 8 + 7].
    for (int n : stages)
        for (int frameMs : kFrameLengthsMs)
            for (GameType type : kTypes) requests.push_back({n, type, frameMs});
    std::vector<StageResult> results = PlayInParallel(requests, jobs, limitMs, false);

    BonusProposal proposal;
    char line[200];
    std::snprintf(line, sizeof line, "%-6s %-8s %-8s %-8s %-8s %-6s %s\n", "Stage", "Before", "Fastest", "Median",
                  "Slowest", "Lost", "Proposed");
    proposal.table = line;
    for (size_t s = 0; s < stages.size(); ++s) {
        std::vector<int> times;
        int lost = 0;
        for (int k = 0; k < kRunsPerStage; ++k) {
            const StageResult& r = results[s * kRunsPerStage + k];
            // Only won runs are timed; a lost one counts in its own column and clears allWon for
            // the whole proposal.
            if (r.won) times.push_back(r.playMs);
            else ++lost;
        }
        proposal.allWon = proposal.allWon && lost == 0;
        int n = stages[s];
        int now = SelectLevelRecord(GameNormal, n).bonusSeconds;
        double median = MedianSeconds(times);
        // A median of 20.0 s proposes 26; 8.0 s gives 10, raised to 12, as is the 0 of a stage
        // with no wins. The bonus stage keeps its present value.
        int proposed = n == kBonusStage ? now
                                        : std::max(kMinBonusSeconds, static_cast<int>(std::lround(kGoodPlayerFactor * median)));
        double fastest = times.empty() ? 0 : *std::min_element(times.begin(), times.end()) / 1000.0;
        double slowest = times.empty() ? 0 : *std::max_element(times.begin(), times.end()) / 1000.0;
        std::snprintf(line, sizeof line, "%-6d %-8d %-8.1f %-8.1f %-8.1f %-6d %d\n", n, now, fastest, median, slowest,
                      lost, proposed);
        proposal.table += line;
    }
    return proposal;
}
