// game_mode.h -- the mode in which a stage is played.
#ifndef SNUFFLEWICK_RULES_GAME_MODE_H
#define SNUFFLEWICK_RULES_GAME_MODE_H

#include "app/screens/mode.h"
#include "rules/game_record.h"

class GameMode : public Mode {
public:
    // Starts a game at the first stage of section (1 for a new game).
    void NewGame(SDL_Surface* screen, int section, GameType type);
    // Starts the stage GameRecord::stage names (after a stage summary).
    void NextStage(SDL_Surface* screen);
    GameType GetGameType() const;

    // After a full-screen toggle: the pause box or comment box is drawn again.
    void MarkOverlaysForRedraw();

    Mode* Update(SDL_Surface* screen) override;
    void Redraw(SDL_Surface* screen) override;
    Mode* KeyDown(SDL_Surface* screen, SDLKey key, int x, int y) override;
    Mode* KeyUp(SDL_Surface* screen, SDLKey key, int x, int y) override;
};

GameMode* GetGameMode();

#endif
