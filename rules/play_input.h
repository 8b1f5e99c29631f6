// play_input.h -- everything a player does to the rules of play, as data.
//
// The rules react to these inputs and to nothing else a player does: the
// keyboard, the game pad and the bot all turn what they read into PlayInputs
// and hand them to ApplyPlayInput. This list of inputs, each frame's
// milliseconds (RunPlayFrame), and the start of the game (its game type, which
// gives the difficulty, and its first stage) are all a replay needs to play a
// game again to the same end: the rules read no clock, and every random draw
// comes from the game's own generator, seeded with the stage number whenever
// a stage starts or restarts. Leaving play (Escape), the help screen (F1) and
// the sound switches (m, s) change no rule and are not inputs.
#ifndef SNUFFLEWICK_RULES_PLAY_INPUT_H
#define SNUFFLEWICK_RULES_PLAY_INPUT_H

#include <cstdint>

struct PlaySession;

// The values are kept as they are: recorded inputs are stored by number.
enum class PlayInput : uint8_t {
    SteerUpPressed = 0,
    SteerUpReleased = 1,
    SteerDownPressed = 2,
    SteerDownReleased = 3,
    SteerLeftPressed = 4,
    SteerLeftReleased = 5,
    SteerRightPressed = 6,
    SteerRightReleased = 7,
    RetractPressed = 8,    // space, the pad's south button
    RetractReleased = 9,
    Pause = 10,            // 'p', the pad's start: pauses or resumes
    Restart = 11,          // 'r': the stage again, at the cost of a life
    CloseComment = 12,     // space while a comment box is up
};
constexpr int kPlayInputCount = 13;

// False while the stage is won, the game is paused or a comment is up: then
// the play screen's other keys (F1, m, s) do nothing either.
bool TakesEveryPlayKey(const PlaySession& session);
// What the input does to the game. A press is ignored (false, nothing
// changes) while the stage is won, while paused unless it is Pause, and while
// a comment is up unless it is CloseComment; releases are always taken.
bool ApplyPlayInput(PlaySession& session, PlayInput input);

#endif
