// lives.h -- losing a life: the death pause that a bite, a tongue hit or a restart begins.
#ifndef SNUFFLEWICK_RULES_LIVES_H
#define SNUFFLEWICK_RULES_LIVES_H

struct PlaySession;

constexpr int kDeathPauseMs = 1500;

// Starts the death pause (the head in pain) and ends every power-up; the
// life itself is taken when the pause is over. Always false.
bool LoseLife(PlaySession& session);
// The death pause of one frame. When it is over a life is taken and the stage
// recovers; false while it lasts and when no life is left, and the rest of
// the frame's clocks stand still.
bool RunDeathPause(PlaySession& session, int dt);
// In Easy games a lost life keeps the stage as it is and only pulls the tongue back.
void EasyRecovery(PlaySession& session);

#endif
