// mode.h -- the base of every screen: fourteen handlers, each with a harmless default.
#ifndef SNUFFLEWICK_APP_SCREENS_MODE_H
#define SNUFFLEWICK_APP_SCREENS_MODE_H

#include <SDL.h>

// A screen of the game. Handlers that may switch return the mode that is to be
// current afterwards: the mode itself means "stay", another mode "switch",
// null "end the program". Modes never call SetMode themselves.
class Mode {
public:
    virtual void Enter();
    virtual void Leave();
    // frameMs: the game time of this frame, measured once by the frame loop.
    virtual Mode* Update(SDL_Surface* screen, int frameMs);
    virtual void Idle(SDL_Surface* screen, int x, int y);
    virtual void Redraw(SDL_Surface* screen);
    virtual void MouseMove(SDL_Surface* screen, int x, int y);
    virtual Mode* LeftDown(SDL_Surface* screen, int x, int y);
    virtual Mode* RightDown(SDL_Surface* screen, int x, int y);
    virtual Mode* LeftDrag(SDL_Surface* screen, int x, int y, int dx, int dy);
    virtual Mode* RightDrag(SDL_Surface* screen, int x, int y, int dx, int dy);
    virtual Mode* LeftUp(SDL_Surface* screen, int x, int y);
    virtual Mode* RightUp(SDL_Surface* screen, int x, int y);
    virtual Mode* KeyDown(SDL_Surface* screen, SDLKey key, int x, int y);
    virtual Mode* KeyUp(SDL_Surface* screen, SDLKey key, int x, int y);
    // True while the screen has a text field taking typing: the frame loop then
    // lets the keys it keeps for the volume ('-', '+', '=') through as typing.
    virtual bool TakesTyping() const;
    // True where space means "pull the tongue back" (play) rather than
    // "choose": the pad's south button then plays space instead of Return.
    virtual bool SpaceRetracts() const;
    virtual ~Mode();
};

#endif
