// replay_recorder.h -- records the game being played, step by step, as it reaches the rules.
#ifndef SNUFFLEWICK_RULES_REPLAY_RECORDER_H
#define SNUFFLEWICK_RULES_REPLAY_RECORDER_H

#include "rules/play_input.h"
#include "rules/replay_file.h"

class ReplayRecorder {
public:
    // A new game of this type begins at firstStage: any recording before is dropped.
    void Begin(int gameType, int firstStage);
    bool Recording() const { return recording_; }
    // Each frame's milliseconds as handed to the rules, and each input the rules took.
    void Frame(int ms);
    void Input(PlayInput input);
    // The recording with how the game ended; recording stops. False when
    // nothing was being recorded or the game outgrew what a replay may hold.
    bool Finish(ReplayEnd ended, int64_t score, int stage, Replay& replay);
    void Stop() { recording_ = false; }

private:
    bool recording_ = false;
    bool overflowed_ = false;
    int inputsSinceFrame_ = 0;
    int64_t playMs_ = 0;
    int64_t frames_ = 0;
    Replay replay_;
};

// The recorder of the game on screen.
ReplayRecorder& GetGameRecorder();

#endif
