// replay_rules.h -- which rules and maps a replay was played by, so a changed map never checks an old replay wrong.
#ifndef SNUFFLEWICK_RULES_REPLAY_RULES_H
#define SNUFFLEWICK_RULES_REPLAY_RULES_H

#include <cstdint>

#include "rules/replay_file.h"

// Raised whenever a rule changes what a given start and inputs lead to.
constexpr uint32_t kRulesVersion = 1;

// A hash (FNV-1a, 64 bits) of every level record (bonus time, map, comments)
// and the order the stages play them in: any changed map changes it.
uint64_t LevelsHash();

// The start of a game of this type at firstStage under the rules of this build.
ReplayStart CurrentReplayStart(int gameType, int firstStage);

// Empty when the replay was made for the rules and maps of this build; else why not.
const char* OtherRulesReason(const ReplayStart& start);

#endif
