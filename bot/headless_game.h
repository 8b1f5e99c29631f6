// headless_game.h -- the real game on SDL's dummy drivers, its clock moved by hand, steered by pushed key events.
#ifndef SNUFFLEWICK_BOT_HEADLESS_GAME_H
#define SNUFFLEWICK_BOT_HEADLESS_GAME_H

#include <SDL.h>

#include "app/main_loop.h"
#include "rules/game_record.h"

struct PlaySession;

// Everything the bot touches of the game goes through here, so that the rest
// of the bot depends only on what the player sees (sight.h) and on keys.
class HeadlessGame {
public:
    // Dummy video and audio, the 800 x 600 x 24 display, the silent sound
    // service, the fake clock and the play pictures. False when SDL fails.
    bool Open();
    void Close();

    // A real new game of the given type moved on to stage n and started there,
    // as the stage summary starts it: the stage's own seed, pace and level.
    void StartStage(int stage, GameType type);

    // The one key the bot holds; SDLK_UNKNOWN for none. Changing it pushes the
    // release of the old key and the press of the new one.
    void Hold(SDLKey key);
    // Press and release within one frame (closing a comment box).
    void Tap(SDLKey key);

    // The clock moves frameMs, then the real frame loop runs one frame.
    void RunFrame(int frameMs);
    Uint32 Now() const;
    // The play mode is still the current mode.
    bool InPlay() const;
    // The game being played.
    const PlaySession& Session() const;

private:
    FrameLoop loop_;
    SDLKey held_ = SDLK_UNKNOWN;
};

#endif
