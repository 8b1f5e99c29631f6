// headless_game.h -- one game played on the rules alone: no screen, no sound, its clock moved by hand, steered by keys.
#ifndef SNUFFLEWICK_BOT_HEADLESS_GAME_H
#define SNUFFLEWICK_BOT_HEADLESS_GAME_H

#include <SDL.h>

#include <memory>
#include <vector>

#include "rules/game_record.h"
#include "rules/play_session.h"
#include "rules/replay_recorder.h"

// Everything the bot touches of the game goes through here, so that the rest
// of the bot depends only on what the player sees (sight.h) and on keys. A
// game is a value of its own and calls no SDL: any number play at once, one
// to a thread. Its frames go as the play mode's do in the frame loop: the
// frame's rules, then the keys pressed since the last frame, each followed by
// the play mode's look at where the game stands. After a won stage the stage
// summary takes a key once it has been up for half a second and starts the
// next stage, as the game's own summary does.
class HeadlessGame {
public:
    // A real new game of the given type started at stage n, as a continue
    // code or the stage summary starts it: the stage's own seed, pace and level.
    void StartStage(int stage, GameType type);
    // A new game of level alone (a level of the player's own), from its start.
    void StartLevel(std::shared_ptr<const LevelFile> level, GameType type);

    // The one key the bot holds; SDLK_UNKNOWN for none. Changing it releases
    // the old key and presses the new one.
    void Hold(SDLKey key);
    // Press and release within one frame (closing a comment box).
    void Tap(SDLKey key);

    // The clock moves frameMs, then one frame runs.
    void RunFrame(int frameMs);
    Uint32 Now() const { return now_; }
    // The play mode would still be the current mode: no stage summary or end
    // of the game has followed.
    bool InPlay() const { return screen_ == Screen::Play; }
    // The game being played.
    const PlaySession& Session() const { return game_; }
    // The replay of what was played since StartStage: the whole game's once
    // it ended, else the recording stopped here. False when there is none.
    bool TakeReplay(Replay& replay);

private:
    struct KeyEvent {
        SDLKey key;
        bool pressed;
    };
    enum class Screen { Play, Summary, Elsewhere };
    void Start(int stage, GameType type, std::shared_ptr<const LevelFile> level);
    // Where the play mode would go after a frame or a key.
    void FinishFrame();
    // A key handled by the screen that would be up.
    void HandleKey(const KeyEvent& k);

    PlaySession game_;
    std::vector<KeyEvent> keys_;  // since the last frame, in order
    SDLKey held_ = SDLK_UNKNOWN;
    Uint32 now_ = 0;
    Screen screen_ = Screen::Elsewhere;
    Uint32 summarySince_ = 0;  // the clock when the summary came up
    bool firstFrame_ = true;
    ReplayRecorder recorder_;  // every frame and taken input, as the game records them
    Replay ended_;             // the recording of a game that ended
    bool haveEnded_ = false;
};

#endif
