// busy_stage.h -- the benchmark's game: stage 5 of a Normal game, started the same way every time,
// and a player who keeps steering the tongue through its galleries.
#ifndef SNUFFLEWICK_BENCH_BUSY_STAGE_H
#define SNUFFLEWICK_BENCH_BUSY_STAGE_H

#include <SDL.h>

#include <functional>
#include <vector>

#include "app/main_loop.h"
#include "playfield/tongue.h"
#include "rules/game_mode.h"

// The play mode's game, which the benchmark drives and looks at.
inline PlaySession& Game() { return GetGameMode()->Session(); }

constexpr int kBusyStage = 5;
constexpr int kFrameMs = 16;  // the fake clock moves this much before every frame

// SDL on the dummy drivers, the 800 x 600 x 24 display, the silent sound
// service, the fake clock and the play pictures: what every measurement in
// this process stands on.
void SetUpHeadlessGame();

// Pushes real key events, as the player's hands would.
void PressKey(SDLKey key);
void ReleaseKey(SDLKey key);

// Runs action inside the next frame, while the loop handles its events, so
// that what it draws is presented with that frame as the game's own drawing
// is. (It rides on the sound service's chained-sample event, which the loop
// hands to a sample's Play.)
void RunInFrame(std::function<void()> action);

// Extends the tongue along one of two routes through the stage's galleries,
// pulls it all the way back with space, and takes the other route; it
// re-grants Steel Tongue just before it runs out, so no ant bites and the
// stage never restarts, while the icon blinks in each grant's last two seconds.
class TongueDriver {
public:
    // Reads the routes off the current live map (each is cut at its first
    // cell the tongue cannot enter).
    void Plan();
    // The keys for the coming frame, given the tongue as it is now.
    void BeforeFrame();
    // Lets go of whatever key is held.
    void ReleaseAll();

private:
    void Hold(SDLKey key);
    std::vector<MapCell> routes_[2];
    int route_ = 0;
    bool retracting_ = false;
    SDLKey held_ = SDLK_UNKNOWN;
};

// A Normal game moved on to stage 5, Steel Tongue granted and drawn, the
// play mode made current (not yet entered).
void NewBusyGame();

// A fresh Normal game moved on to stage 5 with the play mode current and
// entered, every clock and list as a new game leaves them; the same frames
// follow every time, given the same keys.
void StartBusyStage(FrameLoop& loop, TongueDriver& driver);

// One frame as the game runs it: the clock moves kFrameMs, the driver's keys
// go into the queue, the loop runs a frame.
void StepClockAndKeys(TongueDriver& driver);

#endif
