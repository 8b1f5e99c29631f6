// end_game_mode.h -- the screen after a game ends.
#ifndef SNUFFLEWICK_SCREENS_END_GAME_MODE_H
#define SNUFFLEWICK_SCREENS_END_GAME_MODE_H

#include <SDL.h>

#include "app/screens/mode.h"

class Image;

// Plays the winning or losing music over the end-of-game picture, which shows
// the final score and the game's totals, and, once half a second has passed,
// prompts for and takes a key to the name entry (for a score that
// earns a place in the table) or to the menu.
class EndGameMode : public Mode {
public:
    void Enter() override;
    Mode* Update(SDL_Surface* screen, int frameMs) override;
    void Redraw(SDL_Surface* screen) override;
    Mode* KeyDown(SDL_Surface* screen, SDLKey key, int x, int y) override;

    bool Done() const { return done_; }

    // Keys wait until this much time has passed, so that a key still held
    // from play does not skip the screen.
    static constexpr Uint32 kKeyGateMs = 501;

private:
    // The final score and the totals of the game's stages.
    void DrawGameFigures(SDL_Surface* screen) const;

    Uint32 startTime_ = 0;
    bool done_ = false;
    Image* picture_ = nullptr;
};

EndGameMode* GetEndGameMode();

#endif
