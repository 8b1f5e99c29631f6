// replay_mode.h -- watching a recorded game in the real play screen, and the menu's demo.
#ifndef SNUFFLEWICK_SCREENS_REPLAY_MODE_H
#define SNUFFLEWICK_SCREENS_REPLAY_MODE_H

#include <SDL.h>

#include "app/screens/mode.h"
#include "playfield/hud.h"
#include "rules/play_session.h"
#include "rules/replay_file.h"

// Plays a replay's steps into a session of its own at the pace they were
// recorded (or 2, 4 or 8 times that) and draws the play screen as the game
// did, with its sounds and music; the game of the play mode is left alone. The stage summaries are skipped: a won stage leads
// straight into the next. "Replay" (or "Demo") stands in the top band.
class ReplayMode : public Mode {
public:
    // Starts watching; back is the mode Escape returns to. A demo ends at any
    // key or click and, once played out, by itself. False (and nothing
    // changes) when the replay was made for other rules or maps.
    bool Start(const Replay& replay, Mode* back, bool demo = false);

    void Enter() override;
    void Leave() override;
    Mode* Update(SDL_Surface* screen, int frameMs) override;
    void Redraw(SDL_Surface* screen) override;
    Mode* KeyDown(SDL_Surface* screen, SDLKey key, int x, int y) override;
    Mode* LeftDown(SDL_Surface* screen, int x, int y) override;

    int Speed() const { return speed_; }
    bool Paused() const { return paused_; }
    bool Ended() const { return ended_; }
    bool IsDemo() const { return demo_; }
    size_t StepsPlayed() const { return next_; }
    const PlaySession& Session() const { return session_; }

    // How long the keys stay shown, and how long a played-out demo stays.
    static constexpr int kHintMs = 5000;
    static constexpr int kDemoEndMs = 3000;

private:
    // Feeds the rules the steps the time buys; false once the game has ended.
    void PlaySteps(int ms);
    void ShowLabel(SDL_Surface* screen);
    // Draws what the rules changed and plays what they sounded.
    void Present(SDL_Surface* screen);

    Replay replay_;
    Mode* back_ = nullptr;
    bool demo_ = false;
    size_t next_ = 0;
    int budget_ = 0;  // ms of recorded time due to be played
    int speed_ = 1;
    bool paused_ = false;
    bool ended_ = false;
    int shownMs_ = 0;  // ms since watching began, or since the end
    SDL_Surface* screen_ = nullptr;
    PlaySession session_;
    TextLabel label_;
    TextLabel hint_;
};

ReplayMode* GetReplayMode();

// The bundled demos, played in turn.
constexpr const char* kDemoFolder = "demos";
// The next demo started, returning to back at its end; null when there is none.
Mode* StartDemo(Mode* back);

#endif
