// replay_check.cpp -- the rules of a game played from its recorded steps, the stage summaries skipped.
#include "rules/replay_check.h"

#include "rules/play_frame.h"
#include "rules/play_input.h"
#include "rules/play_session.h"
#include "rules/replay_rules.h"
#include "rules/stages.h"

namespace {
// The tutorial has two stages; winning the second is winning it.
bool TutorialWon(const PlaySession& session) {
    return session.play.gameType == GameTutorial && session.record.stage > 2;
}

// The values are given by position and must follow the order of the fields in ReplayResult.
ReplayResult Snapshot(const PlaySession& session, ReplayEnd ended, int64_t frames, int64_t playMs) {
    return {session.record.score, session.record.stage, ended, frames, playMs};
}

std::string Describe(const ReplayResult& r) {
    return std::to_string(r.score) + " points at stage " + std::to_string(r.stage) + ", " + ReplayEndName(r.ended);
}
}  // namespace

void StartReplayedGame(PlaySession& session, const ReplayStart& start) {
    StartGame(session, static_cast<GameType>(start.gameType), start.firstStage);
}

// An input code outside the known range is ignored here, so the cast never makes an unknown
// PlayInput; CheckReplayOn refuses such a replay before it gets this far.
void ApplyReplayStep(PlaySession& session, ReplayStep step) {
    if (step.IsInput()) {
        if (step.InputCode() < kPlayInputCount) ApplyPlayInput(session, static_cast<PlayInput>(step.InputCode()));
    } else {
        RunPlayFrame(session, step.FrameMs());
    }
}

// This changes the game as well as reporting on it, so call it once after each step. A won stage
// leads straight into the next one, which is why a replay needs no steps for the summary.
GameFlow AdvanceGameFlow(PlaySession& session) {
    switch (NextPlayStep(session)) {
        case PlayStep::Playing: return GameFlow::Playing;
        case PlayStep::GameEnded: EndGame(session); return GameFlow::Ended;
        case PlayStep::StageWon: break;
    }
    EndStage(session);
    // Asked before StartStage, so that no third tutorial stage is begun. EndGame does not run on
    // this path, so the stage number and the win are set here.
    if (TutorialWon(session)) {
        session.record.stage = 2;
        session.record.won = true;
        return GameFlow::Ended;
    }
    StartStage(session);
    return GameFlow::StageWon;
}

// Meaningful only for a game that has ended: one still running would read as GameOver.
ReplayEnd EndOfGame(const PlaySession& session) { return session.record.won ? ReplayEnd::Won : ReplayEnd::GameOver; }

ReplayCheck CheckReplay(const Replay& replay) {
    ReplayCheck check;
    const char* otherRules = OtherRulesReason(replay.start);
    if (*otherRules) {
        check.error = otherRules;
        return check;
    }
    PlaySession session;
    StartReplayedGame(session, replay.start);
    return CheckReplayOn(session, replay);
}

// The session must already be started, on the campaign by CheckReplay or on a single level by
// CheckLevelProof.
ReplayCheck CheckReplayOn(PlaySession& session, const Replay& replay) {
    ReplayCheck check;
    int64_t frames = 0, playMs = 0;
    bool ended = false;
    for (ReplayStep step : replay.steps) {
        // Tested at the top of the next step, so a replay whose last step ends the game passes and
        // one with even a single step more fails.
        if (ended) {
            check.error = "the replay goes on after its game ended";
            check.result = Snapshot(session, EndOfGame(session), frames, playMs);
            return check;
        }
        if (step.IsInput() && step.InputCode() >= kPlayInputCount) {
            check.error = "the replay holds an input the rules do not know";
            return check;
        }
        ApplyReplayStep(session, step);
        if (!step.IsInput()) {
            ++frames;
            playMs += step.FrameMs();
        }
        DiscardFrameRecords(session);  // nothing draws or plays them
        // Asked after inputs as well as frames, so the flow moves on at the same step each time
        // the replay is played.
        ended = AdvanceGameFlow(session) == GameFlow::Ended;
    }
    // Steps that run out before the game ends count as Quit, which is valid if the replay recorded
    // it so.
    check.result = Snapshot(session, ended ? EndOfGame(session) : ReplayEnd::Quit, frames, playMs);
    const ReplayResult& claimed = replay.result;
    // Score, stage and kind of end must all match; the frame count and play time are reported but
    // not compared. A replay that records 1200 points fails if the rules come to 1180.
    if (check.result.score != claimed.score || check.result.stage != claimed.stage ||
        check.result.ended != claimed.ended) {
        check.error = "the replay does not play to its recorded end: it records " + Describe(claimed) +
                      ", the rules come to " + Describe(check.result);
        return check;
    }
    check.ok = true;
    return check;
}
