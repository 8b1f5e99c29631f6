// game_mode.h -- the mode in which a stage is played.
#ifndef SNUFFLEWICK_RULES_GAME_MODE_H
#define SNUFFLEWICK_RULES_GAME_MODE_H

#include <memory>

#include "app/screens/mode.h"
#include "rules/game_record.h"
#include "rules/play_input.h"
#include "rules/play_session.h"
#include "rules/replay_file.h"

// Owns the game being played: runs the rules of play (rules/play_frame.h) on
// its session, then draws what they changed and plays what they sounded.
class GameMode : public Mode {
public:
    // Starts a game at the first stage of section (1 for a new game).
    void NewGame(SDL_Surface* screen, int section, GameType type);
    // A new game of type that begins at stage.
    void NewGameAt(SDL_Surface* screen, GameType type, int stage);
    // Starts the stage GameRecord::stage names (after a stage summary).
    void NextStage(SDL_Surface* screen);
    // Plays level alone as a game of type; Escape, a loss and a win all lead
    // back to returnTo, which reads how it went from Session() and the
    // recorded run from LevelRun().
    void PlayLevel(SDL_Surface* screen, std::shared_ptr<const LevelFile> level, GameType type, Mode* returnTo);
    // The run of the last level played with PlayLevel, once it has ended; null before.
    const Replay* LevelRun() const { return haveLevelRun_ ? &levelRun_ : nullptr; }
    GameType GetGameType() const { return session_.play.gameType; }

    Mode* Update(SDL_Surface* screen, int frameMs) override;
    void Redraw(SDL_Surface* screen) override;
    Mode* KeyDown(SDL_Surface* screen, SDLKey key, int x, int y) override;
    Mode* KeyUp(SDL_Surface* screen, SDLKey key, int x, int y) override;
    bool SpaceRetracts() const override { return true; }

    // Where the frame leads: play on, the stage summary or the end of the game.
    Mode* FinishFrame();

    // The game in progress (or the last one played).
    PlaySession& Session() { return session_; }
    // Draws what the rules changed and plays what they sounded, in order.
    void Present(SDL_Surface* screen);
    // The program ends (the window closed) with a game unfinished: its
    // recording is kept as the last game's replay, ended as left.
    void KeepUnfinishedGame() { KeepRecording(ReplayEnd::Quit); }

private:
    // The recording of the game just ended is kept as the last game's replay.
    void KeepRecording(ReplayEnd ended, int stage = 0);
    Mode* LeaveGame();

    PlaySession session_;
    Mode* returnTo_ = nullptr;
    Replay levelRun_;
    bool haveLevelRun_ = false;  // the editor during a test-play; null: the menu and the game's own screens
};

GameMode* GetGameMode();

// What a key pressed or released in play gives the rules (space closes a
// comment that is up); false for a key the rules do not react to.
bool PlayInputOfKey(SDLKey key, bool pressed, const PlaySession& session, PlayInput& input);

// The game record and play state of the play mode's game: what the screens
// after a stage read.
GameRecord& GetGameRecord();
PlayState& GetPlayState();

#endif
