// mode.cpp -- the harmless defaults of every handler: stay, draw nothing.
#include "app/screens/mode.h"

// Lets a screen override only the handlers it needs. Handlers that return a mode give back this,
// which keeps the screen current, whereas null would end the program. Both queries answer false,
// so typing and the space key get special treatment only where a screen asks for it.
void Mode::Enter() {}
void Mode::Leave() {}
Mode* Mode::Update(SDL_Surface*, int) { return this; }
void Mode::Idle(SDL_Surface*, int, int) {}
void Mode::Redraw(SDL_Surface*) {}
void Mode::MouseMove(SDL_Surface*, int, int) {}
Mode* Mode::LeftDown(SDL_Surface*, int, int) { return this; }
Mode* Mode::RightDown(SDL_Surface*, int, int) { return this; }
Mode* Mode::LeftDrag(SDL_Surface*, int, int, int, int) { return this; }
Mode* Mode::RightDrag(SDL_Surface*, int, int, int, int) { return this; }
Mode* Mode::LeftUp(SDL_Surface*, int, int) { return this; }
Mode* Mode::RightUp(SDL_Surface*, int, int) { return this; }
Mode* Mode::KeyDown(SDL_Surface*, SDLKey, int, int) { return this; }
Mode* Mode::KeyUp(SDL_Surface*, SDLKey, int, int) { return this; }
bool Mode::TakesTyping() const { return false; }
bool Mode::SpaceRetracts() const { return false; }
Mode::~Mode() = default;
