// main_loop.h -- the video surface and the one frame loop.
#ifndef SNUFFLEWICK_APP_MAIN_LOOP_H
#define SNUFFLEWICK_APP_MAIN_LOOP_H

#include <SDL.h>

#include <string>

#include "app/frame_limiter.h"
#include "core/clock.h"
#include "gfx/screen_size.h"

class SettingsFile;
struct PadKey;

extern SDL_Surface* g_screen;  // the 800 x 600 x 24 display surface every mode draws on
extern bool g_fullscreen;


// Sets the video mode (full screen when g_fullscreen) and the window caption.
// Returns only on success: a failure prints to standard error and exits with 2.
// So does a driver that SDL fell back on by itself and that shows nothing
// (no display was found): the game would run unseen.
void SetupVideo(int width, int height, int depth);

// Why the video driver SDL picked by itself shows nothing, in words for the
// player; "" when it shows a window or was asked for by SDL_VIDEODRIVER.
// Needs SDL's video started.
std::string NoDisplayReason();

// The state the loop keeps for the whole run (the main routine's locals).
struct FrameLoop {
    SettingsFile* settings = nullptr;
    int volume = 90;
    int x = 0, y = 0;
    Uint8 buttons = 0;
    Uint8 lastButtons = 0;
    int lastX = 0, lastY = 0;
    bool leftAlt = false, rightAlt = false;
    // Buttons whose press (or release) event arrived in this frame: a press
    // and its release in the same frame leave the state as it was, but are a click.
    Uint8 pressedInFrame = 0, releasedInFrame = 0;
    FrameClock clock;      // the game time of each frame, handed to Update
    FrameLimiter limiter;  // the "frame_limit" setting; no limit unless set

    // One frame: measure its time, reset the dirty region, Update, drain events, button calls,
    // Idle, present; with a frame limit the events and button calls come before Update.
    // Returns false once g_mode is null.
    bool RunFrame();
    // Frames until no mode is left; between frames, the frame limit's sleep and the pad check.
    void Run();

private:
    void TakeInput();
    void HandleEvent(const SDL_Event& event);
    void HandleKeyDown(SDLKey key);
    void HandleKeyUp(SDLKey key);
    void HandlePadEvent(const SDL_Event& event);
    void PlayPadKeys(const PadKey* keys, int count);
    void ReadMouse();
    void ToggleFullScreen();
    void TurnButtonsIntoCalls();
};

// SIGHUP (the terminal that ran the game was closed), SIGINT (Ctrl+C) and
// SIGTERM end the game as closing its window does: the loop stops after the
// frame, and the settings and high scores are saved. Installed before SDL
// starts, so that SDL keeps its hands off these signals.
void EndOnStopSignals();

// Where the loop reads the mouse: SDL_GetMouseState unless a test puts its own
// reader here (pushed events cannot move the dummy driver's mouse). Null
// restores SDL_GetMouseState.
using MouseStateReader = Uint8 (*)(int* x, int* y);
void SetMouseStateReader(MouseStateReader reader);

#endif
