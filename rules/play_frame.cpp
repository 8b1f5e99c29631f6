// play_frame.cpp -- the rules of a frame of play in the order they run, and the pause.
#include "rules/play_frame.h"

#include "audio/sound_service.h"
#include "audio/sound_table.h"
#include "rules/ants.h"
#include "rules/flying_texts.h"
#include "rules/frame_changes.h"
#include "rules/lives.h"
#include "rules/play_state.h"
#include "rules/power_ups.h"
#include "rules/stages.h"
#include "rules/tongue_moves.h"

namespace {
// Advances the game by one frame in a fixed order, with three gates that can end the frame early:
// an open box, a completed stage and the death pause. NewGame fills PlayState and GameRecord
// before StartStage reads them. The pause and comment functions change just the flags that
// ShowingABox tests on the next frame.
constexpr int kStartingLives[2] = {6, 5};  // Easy, Normal

// Paused or showing a comment: the box is shown once and nothing else runs.
bool ShowingABox() {
    PlayState& play = GetPlayState();
    if (play.pauseState != Running) {
        if (play.pauseState == PausedBoxPending) {
            ShowedPauseBox();
            play.pauseState = PausedBoxDrawn;
        }
        return true;
    }
    if (!play.commentShowing) return false;
    // The sign records whether the box is drawn: comment 3 is drawn once, then stored as -3 until
    // a redraw makes it 3 again.
    if (play.commentIndex > 0) {
        ShowedCommentBox(play.commentIndex);
        play.commentIndex = -play.commentIndex;
    }
    return true;
}

void RunAnts(int dt) {
    PlayState& play = GetPlayState();
    play.antTimer += dt;
    if (play.antTimer < play.antStepPeriod) return;
    MoveAnts();
    // Keeps the remainder so the pace stays even: with a period of 700, a timer at 720 steps once
    // and keeps 20. A long frame still gives one step at most.
    play.antTimer -= play.antStepPeriod;
}
}  // namespace

void NewGame(int section, GameType type) {
    PlayState& play = GetPlayState();
    GameRecord& record = GetGameRecord();
    // No scene has this number, so StartStage sees a change of scene and starts its music and
    // graphics.
    play.sceneNumber = -1;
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
    ClearFlyingTexts();  // points still flying from a game left with Escape
    play.lives = kStartingLives[play.difficulty];
    // Section 3 gives 5 * 3 - 4 = 11, the first of its five stages.
    record.stage = section == 1 ? 1 : 5 * section - 4;
    StartStage();
    play.gameInProgress = true;
}

void RunPlayFrame(int dt) {
    PlayState& play = GetPlayState();
    if (ShowingABox()) return;
    UpdateFlyingTexts(dt);
    if (play.stageComplete) return;
    // Counted before the death pause is tested, so time spent dying is part of the play time.
    GetGameRecord().playTime += dt;
    if (!RunDeathPause(dt)) return;
    RunBonusTimer(dt);
    RunLarvae(dt);
    // Runs before the tongue and ants, so an effect that ends in this frame no longer helps their
    // steps.
    RunPowerUpTimers(dt);
    ChangedPowerUpIcons();
    UpdateTongue(dt);
    RunAnts(dt);
}

void TogglePause() {
    PlayState& play = GetPlayState();
    if (play.pauseState != Running) {
        ClosedMessageBox();
        PlayMusicPiece(SceneMusic(play.sceneNumber), true);
        play.pauseState = Running;
    } else {
        g_sound->StopMusic();
        play.pauseState = PausedBoxPending;
    }
}

void CloseComment() {
    ClosedMessageBox();
    // commentIndex may stay negative, since ShowingABox looks at commentShowing first.
    GetPlayState().commentShowing = false;
}

void MarkOverlaysForRedraw() {
    PlayState& play = GetPlayState();
    if (play.pauseState == PausedBoxDrawn) play.pauseState = PausedBoxPending;
    if (play.commentIndex < 0) play.commentIndex = -play.commentIndex;
}
