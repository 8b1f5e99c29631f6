// level_proof.h -- a won game on a level of the player's own, kept as the proof that the level can be won.
//
// A proof is an ordinary replay whose start names a one-stage game at stage 1
// and, in place of the campaign's levels hash, the hash of the level it was
// played on: a changed map, bonus time or comment list no longer checks.
#ifndef SNUFFLEWICK_RULES_LEVEL_PROOF_H
#define SNUFFLEWICK_RULES_LEVEL_PROOF_H

#include <cstdint>
#include <string>

#include "rules/replay_check.h"
#include "rules/replay_file.h"

struct LevelFile;

// FNV-1a (64 bits) of what changes how the level plays: the map, the bonus
// seconds and the comment ids (not the name, the author or the scene).
uint64_t LevelProofHash(const LevelFile& level);

// Marks a replay recorded on level as played there.
void MarkAsPlayedOn(Replay& replay, const LevelFile& level);

// Plays the replay on level: it checks when it was recorded there under these
// rules, as an Easy or Normal game, and comes to its recorded end; it proves
// the level when that end is a win.
ReplayCheck CheckLevelProof(const LevelFile& level, const Replay& replay);

// Where a level file's proof is kept: beside it, "x.level" -> "x.snreplay".
std::string ProofPathOf(const std::string& levelPath);

#endif
