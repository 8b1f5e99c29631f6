// replay_check.h -- plays a replay again on the rules alone and says what game it was.
#ifndef SNUFFLEWICK_RULES_REPLAY_CHECK_H
#define SNUFFLEWICK_RULES_REPLAY_CHECK_H

#include <string>

#include "rules/replay_file.h"

struct PlaySession;

struct ReplayCheck {
    bool ok = false;
    std::string error;    // why the replay does not check; "" when it does
    ReplayResult result;  // what the rules came to (as far as they got)
};

// Plays every step from the replay's start on a session of its own. It checks
// when it was made for these rules and maps, no step follows the game's end,
// and the game comes to exactly the end the replay records (score, stage, how
// it ended). Needs no screen and no sound; safe on many threads at once.
ReplayCheck CheckReplay(const Replay& replay);
// The same steps and end checked on a game already started (a level of the
// player's own); the start's rules are the caller's to check.
ReplayCheck CheckReplayOn(PlaySession& session, const Replay& replay);

// The game's own bookkeeping after a frame or an input, as the play mode and
// the stage summary do it: a won stage leads on to the next stage, a game
// over or a won game ends the game (call no more after that). Shared by the
// check and by watching a replay.
enum class GameFlow { Playing, StageWon, Ended };
GameFlow AdvanceGameFlow(PlaySession& session);
// Starts the game a replay begins with.
void StartReplayedGame(PlaySession& session, const ReplayStart& start);
// One recorded step applied to the game.
void ApplyReplayStep(PlaySession& session, ReplayStep step);
// How the game on the rules ended; valid once AdvanceGameFlow said Ended.
ReplayEnd EndOfGame(const PlaySession& session);

#endif
