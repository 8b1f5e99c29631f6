// score_store.cpp -- choosing the store for a URL, and the rank tally slots both stores share.
#include "server/score_store.h"

#include <arpa/inet.h>

#include <algorithm>

// Drops eight bits per level: score 70000 lies in slot 70000 at level 0, 273 at level 1 and 1 at
// level 2.
int64_t TallySlot(int64_t score, int level) { return score >> (level * kTallyBits); }

// For 70000 the ranges are [70000, 70143], [274, 511] and [2, end]. They meet without gap or
// overlap: slot 274 of level 1 starts at score 70144, slot 2 of level 2 at 131072.
void TallyRangesAtLeast(int64_t score, TallyRange out[kTallyLevels]) {
    const int64_t mask = (int64_t{1} << kTallyBits) - 1;
    out[0] = {0, score, score | mask};
    for (int level = 1; level < kTallyLevels; ++level) {
        int64_t slot = TallySlot(score, level);
        // The top level has no parent: it runs to the end.
        int64_t last = level == kTallyLevels - 1 ? INT64_MAX : (slot | mask);
        // Starting one slot on leaves out the slot the finer level covers. At the last slot of a
        // parent the range is empty, first being last + 1.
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

std::string NetworkOf(const std::string& address) {
    unsigned char bytes[16];
    char text[INET6_ADDRSTRLEN];
    if (inet_pton(AF_INET, address.c_str(), bytes) == 1) {
        bytes[3] = 0;
        inet_ntop(AF_INET, bytes, text, sizeof text);
        return std::string(text) + "/24";
    }
    if (inet_pton(AF_INET6, address.c_str(), bytes) != 1) return address;
    static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    // Must come before the /64 cut, which would zero the IPv4 part and put every mapped address in
    // one network.
    if (std::equal(kMapped, kMapped + 12, bytes)) {
        bytes[15] = 0;
        inet_ntop(AF_INET, bytes + 12, text, sizeof text);
        return std::string(text) + "/24";
    }
    std::fill(bytes + 8, bytes + 16, 0);
    inet_ntop(AF_INET6, bytes, text, sizeof text);
    return std::string(text) + "/64";
}
