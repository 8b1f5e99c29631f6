// play_frame.h -- a game's start, one frame of its rules, and where it stands after it; no screen, no SDL.
#ifndef SNUFFLEWICK_RULES_PLAY_FRAME_H
#define SNUFFLEWICK_RULES_PLAY_FRAME_H

#include <memory>

#include "rules/game_record.h"

struct LevelFile;

struct PlaySession;

// Starts a game of type at firstStage (1 for a new game, a section's first
// stage after a continue code, any stage for the bot and the tests) in a
// fresh session: a new game is a new value. With ownLevel the game is that
// one level alone (firstStage 1): won when its queen is eaten or, without a
// queen, when its timer runs out.
void StartGame(PlaySession& session, GameType type, int firstStage,
               std::shared_ptr<const LevelFile> ownLevel = nullptr);
// Everything a frame of dt ms does to the game: the pause and comment boxes,
// the flying texts, the death pause, the clocks, the tongue and the ants. What
// the player is to see change is left in the frame's change record.
void RunPlayFrame(PlaySession& session, int dt);
// 'p': pauses (the next frame shows the box) or resumes with the scene music.
void TogglePause(PlaySession& session);
// Space while a comment is up: the box goes and play resumes.
void CloseComment(PlaySession& session);
// With no screen and no sound: forgets what the frame would have drawn and
// played, which a play mode would have emptied.
void DiscardFrameRecords(PlaySession& session);
// A redrawn playfield has lost the pause box or comment box: show it again.
void MarkOverlaysForRedraw(PlaySession& session);

// Where a game stands after a frame or an input. A won stage and the end of
// the game wait until every flying point has reached the score.
enum class PlayStep {
    Playing,    // the stage goes on
    StageWon,   // the stage summary comes next (EndStage, then StartStage)
    GameEnded,  // no life is left, or the last stage was won (EndGame)
};
PlayStep NextPlayStep(const PlaySession& session);
// Leaving a won stage: its statistics join the game's totals.
void EndStage(PlaySession& session);
// Ending the game: the totals, the last stage played, and whether it was won.
void EndGame(PlaySession& session);

// How a game ended or stands: what a replay or a posted score is checked against.
enum class GameState { StillPlaying, GameOver, GameWon };
struct GameEnd {
    int score = 0;
    int stage = 0;
    int lives = 0;
    int difficulty = 0;
    int firstStage = 1;
    GameState state = GameState::StillPlaying;
};
GameEnd ReadGameEnd(const PlaySession& session);

#endif
