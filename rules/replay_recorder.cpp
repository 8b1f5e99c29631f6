// replay_recorder.cpp -- appending frames and inputs, within the bounds a replay may hold.
#include "rules/replay_recorder.h"

#include <utility>

#include "rules/replay_rules.h"

// Gathers the steps of the running game into one replay: Begin clears everything, Frame and Input
// append in the order they are called, and Finish hands the replay out with its result. The first
// step beyond a limit sets overflowed_; after that nothing is appended and Finish returns false.
void ReplayRecorder::Begin(int gameType, int firstStage) {
    replay_ = Replay();
    replay_.start = CurrentReplayStart(gameType, firstStage);
    recording_ = true;
    overflowed_ = false;
    inputsSinceFrame_ = 0;
    playMs_ = frames_ = 0;
}

void ReplayRecorder::Frame(int ms) {
    if (!recording_ || overflowed_) return;
    if (ms < 0 || ms > kReplayMaxFrameMs || frames_ + 1 > kReplayMaxFrames || playMs_ + ms > kReplayMaxPlayMs) {
        overflowed_ = true;  // a game past four hours is played on but not kept
        return;
    }
    replay_.steps.push_back(ReplayStep::Frame(ms));
    ++frames_;
    playMs_ += ms;
    inputsSinceFrame_ = 0;
}

void ReplayRecorder::Input(PlayInput input) {
    if (!recording_ || overflowed_) return;
    if (++inputsSinceFrame_ > kReplayMaxInputsPerFrame) {
        overflowed_ = true;
        return;
    }
    replay_.steps.push_back(ReplayStep::Input(static_cast<int>(input)));
}

bool ReplayRecorder::Finish(ReplayEnd ended, int64_t score, int stage, Replay& replay) {
    if (!recording_) return false;
    // Cleared before the overflow test, so an overflowed game stops recording too, and a second
    // Finish returns false.
    recording_ = false;
    if (overflowed_) return false;
    replay_.result = {score, stage, ended, frames_, playMs_};
    replay = std::move(replay_);
    replay_ = Replay();
    return true;
}

ReplayRecorder& GetGameRecorder() {
    static ReplayRecorder recorder;
    return recorder;
}
