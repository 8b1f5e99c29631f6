// play_frame.h -- one frame of a stage's rules, and the keys' effects on them, with no screen.
#ifndef SNUFFLEWICK_RULES_PLAY_FRAME_H
#define SNUFFLEWICK_RULES_PLAY_FRAME_H

#include "rules/game_record.h"

// Starts a game at the first stage of section (1 for a new game).
void NewGame(int section, GameType type);
// Everything a frame of dt ms does to the game: the pause and comment boxes,
// the flying texts, the death pause, the clocks, the tongue and the ants. What
// the player is to see change is left in the frame's change record.
void RunPlayFrame(int dt);
// 'p': pauses (the next frame shows the box) or resumes with the scene music.
void TogglePause();
// Space while a comment is up: the box goes and play resumes.
void CloseComment();
// A redrawn playfield has lost the pause box or comment box: show it again.
void MarkOverlaysForRedraw();

#endif
