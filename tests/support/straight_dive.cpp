// straight_dive.cpp -- playing a level by one held key, as the checker will play it again.
#include "tests/support/straight_dive.h"

#include <memory>

#include "playfield/level_file.h"
#include "rules/level_proof.h"
#include "rules/play_frame.h"
#include "rules/play_input.h"
#include "rules/play_session.h"
#include "rules/replay_check.h"
#include "rules/replay_rules.h"

// Plays a level directly on the rules and records each step just before applying it, so the replay
// holds the same steps in the same order as the session saw. Steering down is pressed once and
// never released; 20 ms frames follow until the game ends or maxFrames is reached. The default of
// 180000 frames is one hour of play.
Replay PlayStraightDive(const LevelFile& level, long maxFrames) {
    Replay replay;
    replay.start.gameType = GameNormal;
    replay.start.difficulty = 1;
    replay.start.rulesVersion = kRulesVersion;
    MarkAsPlayedOn(replay, level);
    PlaySession session;
    StartGame(session, GameNormal, 1, std::make_shared<const LevelFile>(level));
    auto play = [&](ReplayStep step) {
        replay.steps.push_back(step);
        ApplyReplayStep(session, step);
        DiscardFrameRecords(session);
        return AdvanceGameFlow(session) == GameFlow::Ended;
    };
    bool ended = play(ReplayStep::Input(static_cast<int>(PlayInput::SteerDownPressed)));
    for (long frame = 0; !ended && frame < maxFrames; ++frame) ended = play(ReplayStep::Frame(20));
    replay.result.score = session.record.score;
    replay.result.stage = session.record.stage;
    replay.result.ended = ended ? EndOfGame(session) : ReplayEnd::Quit;
    // Both totals are counted from the recorded steps, so they must follow the loop.
    replay.result.frames = replay.CountFrames();
    replay.result.playMs = replay.CountPlayMs();
    return replay;
}
