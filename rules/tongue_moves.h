// tongue_moves.h -- the player's tongue in play: its timed steps, what stops it, its retraction.
#ifndef SNUFFLEWICK_RULES_TONGUE_MOVES_H
#define SNUFFLEWICK_RULES_TONGUE_MOVES_H

struct PlaySession;

constexpr int kExtendPeriodMs = 95;
constexpr int kRetractPeriodMs = 45;

// Moves the head by (dx, dy), eating or collecting what is there. True when
// the tongue moved or was pulled back.
bool TongueStep(PlaySession& session, int dx, int dy);
// Removes the head cell; false when only the root is left.
bool RetractTongue(PlaySession& session);
// ms, or two thirds of it while Fast Tongue runs.
void SetTongueSpeed(PlaySession& session, int ms);
// The timed step of one frame in the held direction.
void UpdateTongue(PlaySession& session, int frameMs);

#endif
