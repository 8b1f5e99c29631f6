// splash_mode.h -- the first screen: splash picture, sound loading, any key.
#ifndef SNUFFLEWICK_APP_SCREENS_SPLASH_MODE_H
#define SNUFFLEWICK_APP_SCREENS_SPLASH_MODE_H

#include <SDL.h>

class Mode;

Mode* GetSplashMode();
// Loads the play graphics, then returns the splash mode.
Mode* FirstMode(SDL_Surface* screen);

#endif
