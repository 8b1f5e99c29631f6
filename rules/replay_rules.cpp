// replay_rules.cpp -- the rules version and the hash of the level records a replay is bound to.
#include "rules/replay_rules.h"

#include <cstring>

#include "playfield/level_table.h"
#include "rules/stages.h"

namespace {
// Ties a replay to the rules and levels it was played with. LevelsHash folds the level tables and
// the stage order into one number, CurrentReplayStart stamps it and kRulesVersion on a new game,
// and OtherRulesReason compares both with the current values.
constexpr uint64_t kFnvOffset = 1469598103934665603ULL;
constexpr uint64_t kFnvPrime = 1099511628211ULL;

void Mix(uint64_t& h, const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * kFnvPrime;
}

void MixInt(uint64_t& h, int32_t v) {
    // Split by shifts, low byte first, so the hash does not depend on the machine's byte order.
    unsigned char bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    Mix(h, bytes, sizeof bytes);
}

void MixRecord(uint64_t& h, const LevelRecord& r) {
    MixInt(h, r.bonusSeconds);
    size_t length = r.map ? std::strlen(r.map) : 0;
    // The length goes in before the text, so that moving a byte between the map and its neighbours
    // changes what is hashed. A null map counts as length 0.
    MixInt(h, static_cast<int32_t>(length));
    if (length) Mix(h, r.map, length);
    for (int id : r.commentIds) MixInt(h, id);
}
}  // namespace

uint64_t LevelsHash() {
    // Computed on the first call only; the language makes this initialisation safe across threads.
    static const uint64_t hash = [] {
        uint64_t h = kFnvOffset;
        for (const LevelRecord& r : kStageRecords) MixRecord(h, r);
        for (const LevelRecord& r : kTutorialRecords) MixRecord(h, r);
        for (int index : kStageOrder) MixInt(h, index);
        return h;
    }();
    return hash;
}

ReplayStart CurrentReplayStart(int gameType, int firstStage) {
    ReplayStart s;
    s.gameType = gameType;
    s.difficulty = gameType == 1 ? 0 : 1;
    s.firstStage = firstStage;
    s.rulesVersion = kRulesVersion;
    s.levelsHash = LevelsHash();
    return s;
}

const char* OtherRulesReason(const ReplayStart& start) {
    if (start.rulesVersion != kRulesVersion) return "the replay was made for other rules of play";
    if (start.levelsHash != LevelsHash()) return "the replay was made for other stage maps";
    return "";
}
