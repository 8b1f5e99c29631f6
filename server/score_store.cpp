// score_store.cpp -- choosing the store for a URL, and the rank tally slots both stores share.
#include "server/score_store.h"

int64_t TallySlot(int64_t score, int level) { return score >> (level * kTallyBits); }

void TallyRangesAtLeast(int64_t score, TallyRange out[kTallyLevels]) {
    const int64_t mask = (int64_t{1} << kTallyBits) - 1;
    out[0] = {0, score, score | mask};
    for (int level = 1; level < kTallyLevels; ++level) {
        int64_t slot = TallySlot(score, level);
        // The top level has no parent: it runs to the end.
        int64_t last = level == kTallyLevels - 1 ? INT64_MAX : (slot | mask);
        out[level] = {level, slot + 1, last};
    }
}

namespace {
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }
}  // namespace

std::unique_ptr<ScoreStore> MakeScoreStore(const std::string& url, std::string& error) {
    if (StartsWith(url, "sqlite:")) {
        std::string path = url.substr(7);
        if (path.empty()) {
            error = "sqlite: needs a file name, e.g. sqlite:scores.sqlite";
            return nullptr;
        }
        return MakeSqliteStore(path);
    }
    if (StartsWith(url, "postgresql://") || StartsWith(url, "postgres://")) return MakePostgresStore(url);
    error = "unknown database URL '" + url + "': use sqlite:PATH or postgresql://...";
    return nullptr;
}
