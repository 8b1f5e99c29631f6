// game_mode.h -- the mode in which a stage is played.
#ifndef SNUFFLEWICK_RULES_GAME_MODE_H
#define SNUFFLEWICK_RULES_GAME_MODE_H

#include "app/screens/mode.h"
#include "rules/game_record.h"

// Runs the rules of play (rules/play_frame.h) and then draws what they changed.
class GameMode : public Mode {
public:
    // Starts a game at the first stage of section (1 for a new game).
    void NewGame(SDL_Surface* screen, int section, GameType type);
    // Starts the stage GameRecord::stage names (after a stage summary).
    void NextStage(SDL_Surface* screen);
    GameType GetGameType() const;

    Mode* Update(SDL_Surface* screen, int frameMs) override;
    void Redraw(SDL_Surface* screen) override;
    Mode* KeyDown(SDL_Surface* screen, SDLKey key, int x, int y) override;
    Mode* KeyUp(SDL_Surface* screen, SDLKey key, int x, int y) override;
    bool SpaceRetracts() const override { return true; }

    // Where the frame leads: play on, the stage summary or the end of the game.
    Mode* FinishFrame();
};

GameMode* GetGameMode();

#endif
