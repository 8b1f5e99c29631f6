// menu_mode.cpp -- placeholder until the menus land: Escape quits.
#include "app/screens/menu_mode.h"

#include "app/screens/mode.h"

namespace {
class MenuMode : public Mode {
public:
    Mode* KeyDown(SDL_Surface*, SDLKey key, int, int) override {
        return key == SDLK_ESCAPE ? nullptr : this;
    }
};
}  // namespace

Mode* GetMenuMode() {
    static MenuMode mode;
    return &mode;
}
