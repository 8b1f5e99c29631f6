// splash_mode.cpp -- placeholder until the splash screen lands: a black screen
// that any key leaves for the menu.
#include "app/screens/splash_mode.h"

#include "app/screens/menu_mode.h"
#include "app/screens/mode.h"
#include "playfield/playfield_graphics.h"

namespace {
class SplashMode : public Mode {
public:
    Mode* KeyDown(SDL_Surface*, SDLKey, int, int) override { return GetMenuMode(); }
};
}  // namespace

Mode* GetSplashMode() {
    static SplashMode mode;
    return &mode;
}

Mode* FirstMode(SDL_Surface*) {
    LoadPlayfieldGraphics();
    return GetSplashMode();
}
