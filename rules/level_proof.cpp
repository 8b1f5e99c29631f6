// level_proof.cpp -- hashing a level, and checking a replay as its proof.
#include "rules/level_proof.h"

#include <memory>

#include "playfield/level_file.h"
#include "rules/game_record.h"
#include "rules/play_frame.h"
#include "rules/play_session.h"
#include "rules/replay_rules.h"

namespace {
constexpr uint64_t kFnvOffset = 1469598103934665603ULL;
constexpr uint64_t kFnvPrime = 1099511628211ULL;

// Folds bytes into the running hash, xor first and then multiply; the order matters. Bytes are
// read as unsigned so that values above 127 are not sign-extended, and the product wraps modulo
// 2^64. Successive calls carry on from the same hash.
void Mix(uint64_t& hash, const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= kFnvPrime;
    }
}
}  // namespace

uint64_t LevelProofHash(const LevelFile& level) {
    uint64_t hash = kFnvOffset;
    Mix(hash, level.map.data(), level.map.size());
    // Copied into a 32-bit integer so that exactly four bytes are mixed.
    int32_t bonus = level.bonusSeconds;
    Mix(hash, &bonus, sizeof bonus);
    // The ids go in one after another, so the same ids in another order give another hash.
    for (int32_t id : level.commentIds) Mix(hash, &id, sizeof id);
    return hash;
}

void MarkAsPlayedOn(Replay& replay, const LevelFile& level) {
    replay.start.firstStage = 1;
    replay.start.levelsHash = LevelProofHash(level);
}

// The checks run from the cheap fields of the start to a full play of the game, and the first one
// that fails names the error. The cast of the game type below relies on the type having been
// checked here.
ReplayCheck CheckLevelProof(const LevelFile& level, const Replay& replay) {
    ReplayCheck check;
    const ReplayStart& start = replay.start;
    if (start.rulesVersion != kRulesVersion) check.error = "the replay was made under other rules";
    else if (start.levelsHash != LevelProofHash(level)) check.error = "the replay was played on another map";
    else if (start.gameType != GameEasy && start.gameType != GameNormal) check.error = "the replay is no Easy or Normal game";
    else if (start.firstStage != 1) check.error = "the replay does not begin at the level's start";
    if (!check.error.empty()) return check;
    PlaySession session;
    // The session gets its own copy of the level, so it does not depend on the caller's.
    StartGame(session, static_cast<GameType>(start.gameType), 1, std::make_shared<const LevelFile>(level));
    check = CheckReplayOn(session, replay);
    // CheckReplayOn is content with a lost or abandoned game as long as it was recorded as such; a
    // proof also needs the win. The result stays filled in beside the error.
    if (check.ok && check.result.ended != ReplayEnd::Won) {
        check.ok = false;
        check.error = "the replay does not win the level";
    }
    return check;
}

std::string ProofPathOf(const std::string& levelPath) {
    const std::string ext = ".level";
    std::string stem = levelPath;
    // The size test comes first because the subtraction would wrap on a shorter name. "cave.level"
    // has 10 characters, so the last 6 are compared and "cave" is left; a name without the ending
    // keeps all of itself before the replay extension.
    if (stem.size() >= ext.size() && stem.compare(stem.size() - ext.size(), ext.size(), ext) == 0)
        stem.resize(stem.size() - ext.size());
    return stem + kReplayExtension;
}
