// splash_mode.h -- the first screen: splash picture, sound loading, any key.
#ifndef SNUFFLEWICK_APP_SCREENS_SPLASH_MODE_H
#define SNUFFLEWICK_APP_SCREENS_SPLASH_MODE_H

#include <SDL.h>

#include "app/screens/mode.h"

// Shows the splash picture, warms the sound cache with the effects of play
// while it is up, then waits for any key to go to the menu.
class SplashMode : public Mode {
public:
    // The whole sequence runs on the first call; later calls do nothing.
    Mode* Update(SDL_Surface* screen, int frameMs) override;
    // Any key once loading has ended goes to the menu.
    Mode* KeyDown(SDL_Surface* screen, SDLKey key, int x, int y) override;
    void Enter() override;
    // Draws the whole splash again once it is up (after a full-screen toggle).
    void Redraw(SDL_Surface* screen) override;

    bool Loaded() const { return loaded_; }
    // Says on the splash, under the library logos, that this run's settings
    // and scores cannot be saved (start-up found the file unwritable).
    void WarnUnsaved() { warnUnsaved_ = true; }
    // Once loaded, go straight on to next instead of waiting for a key (a
    // replay or a level to edit named on the command line).
    void LeadTo(Mode* next) { next_ = next; }
    // As at program start: nothing loaded or drawn yet, no warning, no lead.
    void StartAfresh();

private:
    void DrawSplash(SDL_Surface* screen);
    void DrawPrompt(SDL_Surface* screen);
    void DrawUnsavedWarning(SDL_Surface* screen, int logosBottom);
    void LoadSounds();

    bool loaded_ = false;
    bool started_ = false;
    bool justEntered_ = false;
    bool warnUnsaved_ = false;
    Mode* next_ = nullptr;
};

SplashMode* GetSplashMode();
// Loads the play graphics, then returns the splash mode.
Mode* FirstMode(SDL_Surface* screen);

#endif
