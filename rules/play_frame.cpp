// play_frame.cpp -- the rules of a frame of play in the order they run, and the pause.
#include "rules/play_frame.h"

#include <utility>

#include "audio/sound_cues.h"
#include "rules/ants.h"
#include "rules/difficulty.h"
#include "rules/flying_texts.h"
#include "rules/frame_changes.h"
#include "rules/lives.h"
#include "rules/play_session.h"
#include "rules/power_ups.h"
#include "rules/stages.h"
#include "rules/tongue_moves.h"

namespace {

// Paused or showing a comment: the box is shown once and nothing else runs.
bool ShowingABox(PlaySession& session) {
    PlayState& play = session.play;
    if (play.pauseState != Running) {
        // Moving on to PausedBoxDrawn keeps the box from being recorded again in every paused
        // frame.
        if (play.pauseState == PausedBoxPending) {
            ShowedPauseBox(session);
            play.pauseState = PausedBoxDrawn;
        }
        return true;
    }
    if (!play.commentShowing) return false;
    // The sign remembers whether the box was shown: comment 3 is recorded once and becomes -3, and
    // MarkOverlaysForRedraw turns it back to 3.
    if (play.commentIndex > 0) {
        ShowedCommentBox(session, play.commentIndex);
        play.commentIndex = -play.commentIndex;
    }
    return true;
}

// At most one ant step a frame. The remainder is carried over so the pace does not depend on frame
// length: with a period of 700, a timer at 690 and a frame of 16 ms, the ants move and 6 ms stay
// on the timer.
void RunAnts(PlaySession& session, int dt) {
    PlayState& play = session.play;
    play.antTimer += dt;
    if (play.antTimer < play.antStepPeriod) return;
    MoveAnts(session);
    play.antTimer -= play.antStepPeriod;
}
}  // namespace

void StartGame(PlaySession& session, GameType type, int firstStage, std::shared_ptr<const LevelFile> ownLevel) {
    // Replaces everything the session held, so the level can only be stored after this line.
    session = PlaySession();
    session.ownLevel = std::move(ownLevel);
    PlayState& play = session.play;
    GameRecord& record = session.record;
    play.sceneNumber = -1;
    // Every type other than Easy, the tutorial included, plays at normal difficulty.
    play.difficulty = type == GameEasy ? DifficultyEasy : DifficultyNormal;
    play.gameType = type;
    record.score = 0;
    record.stage = 1;
    record.won = false;
    record.ClearTotals();
    play.commentShowing = false;
    play.pauseState = Running;
    play.commentIndex = 0;
    play.deathTimer = 0;
    play.tongueTimer = play.antTimer = 0;
    for (int& timer : play.powerUpTimers) timer = 0;  // no end effects for a fresh game
    ClearFlyingTexts(session);  // points still flying from a game left with Escape
    // Reads the difficulty, which must be set by now.
    play.lives = RulesOf(play.difficulty).startingLives;
    record.stage = firstStage;
    session.firstStage = firstStage;
    // The stage number and the player's own level must be in the session before the stage is
    // started.
    StartStage(session);
    // Until this is set, NextPlayStep takes the game for over.
    play.gameInProgress = true;
}

// The order of the calls is part of the rules: a replay comes to its recorded end only if every
// frame runs them in the same order.
void RunPlayFrame(PlaySession& session, int dt) {
    PlayState& play = session.play;
    if (ShowingABox(session)) return;
    // Runs ahead of the stageComplete test so that points still in flight can land after a win;
    // NextPlayStep waits for that. A box on screen does stop them.
    UpdateFlyingTexts(session, dt);
    if (play.stageComplete) return;
    // The death pause counts as play time; boxes and the wait after a won stage do not.
    session.record.playTime += dt;
    if (!RunDeathPause(session, dt)) return;
    RunBonusTimer(session, dt);
    RunLarvae(session, dt);
    RunPowerUpTimers(session, dt);
    ChangedPowerUpIcons(session);
    UpdateTongue(session, dt);
    RunAnts(session, dt);
}

// Pausing leaves the box to the next RunPlayFrame, which finds PausedBoxPending.
void TogglePause(PlaySession& session) {
    PlayState& play = session.play;
    if (play.pauseState != Running) {
        ClosedMessageBox(session);
        session.sounds.Music(SceneMusic(play.sceneNumber), true);
        play.pauseState = Running;
    } else {
        session.sounds.StopMusic();
        play.pauseState = PausedBoxPending;
    }
}

void CloseComment(PlaySession& session) {
    ClosedMessageBox(session);
    session.play.commentShowing = false;
}

void DiscardFrameRecords(PlaySession& session) {
    session.changes.clear();
    session.sounds.list.clear();
}

void MarkOverlaysForRedraw(PlaySession& session) {
    PlayState& play = session.play;
    if (play.pauseState == PausedBoxDrawn) play.pauseState = PausedBoxPending;
    if (play.commentIndex < 0) play.commentIndex = -play.commentIndex;
}

namespace {
// A stage number beyond the last one is how a won last stage shows.
bool GameIsOver(const PlaySession& session) {
    return session.play.lives < 1 || !session.play.gameInProgress || session.record.stage > LastStageOf(session);
}
}  // namespace

PlayStep NextPlayStep(const PlaySession& session) {
    bool over = GameIsOver(session);
    if (!over && !session.play.stageComplete) return PlayStep::Playing;
    if (!session.flyingTexts.empty()) return PlayStep::Playing;  // the points finish their flight first
    return over ? PlayStep::GameEnded : PlayStep::StageWon;
}

// The flag must be cleared here, or NextPlayStep would go on reporting a won stage.
void EndStage(PlaySession& session) {
    session.play.stageComplete = false;
    session.record.AddStageTotals();
}

// Call it only once NextPlayStep reports the end: being on the last stage with a life left is
// recorded as a win. With 30 stages, a record at stage 31 is set back to 30 and, with lives left,
// counts as won.
void EndGame(PlaySession& session) {
    GameRecord& record = session.record;
    session.play.sceneNumber = -1;
    record.AddStageTotals();
    int last = LastStageOf(session);
    if (record.stage > last) record.stage = last;
    if (record.stage == last && session.play.lives > 0) record.won = true;
}

// Can be read before or after EndGame. Before it a won game shows by its stage number beyond the
// last; after it that number has been set back and the won flag tells. Having no lives outranks
// both.
GameEnd ReadGameEnd(const PlaySession& session) {
    GameEnd end;
    end.score = session.record.score;
    end.stage = session.record.stage;
    end.lives = session.play.lives;
    end.difficulty = session.play.difficulty;
    end.firstStage = session.firstStage;
    if (session.play.lives < 1) end.state = GameState::GameOver;
    else if (session.record.won || session.record.stage > LastStageOf(session)) end.state = GameState::GameWon;
    return end;
}
