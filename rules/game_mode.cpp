// game_mode.cpp -- the play mode: runs the rules of a frame or a key, draws what they changed, hands over.
#include "rules/game_mode.h"

#include "app/screens/menu_mode.h"
#include "audio/sound_service.h"
#include "audio/sound_table.h"
#include "playfield/frame_painter.h"
#include "playfield/map_renderer.h"
#include "rules/flying_texts.h"
#include "rules/lives.h"
#include "rules/play_frame.h"
#include "rules/play_state.h"
#include "rules/power_ups.h"
#include "rules/stages.h"
#include "rules/tongue_moves.h"
#include "screens/end_game_mode.h"
#include "screens/instructions_mode.h"
#include "screens/stage_summary_mode.h"

namespace {
// Each frame or key press first changes the game state through the rules, then has the recorded
// changes painted, and returns the mode that runs next. FinishFrame() makes that choice for
// frames, key releases and most key presses: it keeps this mode while points are still flying,
// then hands over to the end of the game or to the stage summary. Escape and F1 choose their mode
// directly.
constexpr int kSoundFadeMs = 1000;  // leaving a stage or the game fades its sounds out

// The direction a key steers the tongue in; None for every other key.
Direction DirectionOfKey(SDLKey key) {
    switch (key) {
        case SDLK_SPACE: return DirectionRetract;
        case SDLK_UP: return DirectionUp;
        case SDLK_DOWN: return DirectionDown;
        case SDLK_RIGHT: return DirectionRight;
        case SDLK_LEFT: return DirectionLeft;
        default: return DirectionNone;
    }
}
}  // namespace

GameMode* GetGameMode() {
    static GameMode mode;
    return &mode;
}

GameType GameMode::GetGameType() const { return GetPlayState().gameType; }

void GameMode::NewGame(SDL_Surface* screen, int section, GameType type) {
    ::NewGame(section, type);
    PaintFrameChanges(screen);
}

void GameMode::NextStage(SDL_Surface* screen) {
    StartStage();
    PaintFrameChanges(screen);
}

Mode* GameMode::Update(SDL_Surface* screen, int frameMs) {
    RunPlayFrame(frameMs);
    // Painting comes before FinishFrame() so that the frame's last changes reach the screen even
    // when another mode takes over.
    PaintFrameChanges(screen);
    return FinishFrame();
}

void GameMode::Redraw(SDL_Surface* screen) {
    MarkOverlaysForRedraw();
    if (GetPlayState().gameInProgress) RedrawPlayfield(screen);
}

Mode* GameMode::KeyDown(SDL_Surface* screen, SDLKey key, int, int) {
    PlayState& play = GetPlayState();
    // The stage stays complete for as long as its points fly. Keys other than Escape are dropped
    // meanwhile, so the tongue cannot be steered or the stage restarted.
    if (play.stageComplete && key != SDLK_ESCAPE) return this;
    // P must pass here, or a paused game could not be resumed.
    if (play.pauseState != Running && key != SDLK_ESCAPE && key != SDLK_p) return this;
    if (play.commentShowing && key != SDLK_ESCAPE && key != SDLK_SPACE) return this;
    Mode* next = ApplyKey(key);
    PaintFrameChanges(screen);
    return next;
}

Mode* GameMode::ApplyKey(SDLKey key) {
    PlayState& play = GetPlayState();
    switch (key) {
        case SDLK_ESCAPE:
            g_sound->FadeOutAllSounds(kSoundFadeMs);
            play.sceneNumber = -1;  // the next game starts its scene afresh
            return GetMenuMode();
        case SDLK_F1:
            GetInstructionsMode()->SetReturnMode(this);
            return GetInstructionsMode();
        case SDLK_SPACE:
            // With a comment open, Space only closes it; the tongue does not start to retract from
            // the same press.
            if (play.commentShowing) {
                CloseComment();
            } else {
                play.direction = DirectionRetract;
                PlaySound(Sound::Backup);
                SetTongueSpeed(kRetractPeriodMs);
            }
            break;
        case SDLK_m: g_sound->ToggleMusic(); break;
        case SDLK_p: TogglePause(); break;
        case SDLK_r:
            // A restart goes through LoseLife(), and the FinishFrame() call below ends the game if
            // fewer than one life is left.
            LoseLife();
            ResetStage();
            break;
        case SDLK_s: g_sound->ToggleSound(); break;
        case SDLK_UP:
        case SDLK_DOWN:
        case SDLK_RIGHT:
        case SDLK_LEFT:
            play.direction = DirectionOfKey(key);
            // Set on every arrow press, because an earlier Space may have left the retract period
            // in force.
            SetTongueSpeed(kExtendPeriodMs);
            break;
        default: break;
    }
    return FinishFrame();
}

Mode* GameMode::KeyUp(SDL_Surface*, SDLKey key, int, int) {
    PlayState& play = GetPlayState();
    // If Right is held and Up is then pressed, the direction is Up, so letting go of Right matches
    // nothing and the tongue keeps going up.
    Direction released = DirectionOfKey(key);
    // Releasing a key other than the one that steers leaves the tongue going.
    if (released != DirectionNone && play.direction == released) play.direction = DirectionNone;
    return FinishFrame();
}

Mode* GameMode::FinishFrame() {
    PlayState& play = GetPlayState();
    GameRecord& record = GetGameRecord();
    // This test must precede the stageComplete one: eating the last stage's queen sets that flag
    // and also moves record.stage past LastStage, and the game must then end rather than show a
    // summary.
    if (play.lives < 1 || !play.gameInProgress || record.stage > LastStage) {
        // Returning before AddStageTotals() keeps the totals from being added again on each
        // waiting frame.
        if (FlyingTextCount() > 0) return this;  // the points finish their flight first
        g_sound->FadeOutAllSounds(kSoundFadeMs);
        play.sceneNumber = -1;
        record.AddStageTotals();
        // Brings LastStage + 1 back into range; the comparison below relies on it.
        if (record.stage > LastStage) record.stage = LastStage;
        if (record.stage == LastStage && play.lives > 0) record.won = true;
        return GetEndGameMode();
    }
    if (play.stageComplete) {
        if (FlyingTextCount() > 0) return this;
        // Cleared at the handover, or the next FinishFrame() would add the totals and show the
        // summary a second time.
        play.stageComplete = false;
        // Unlike the end of the game, this fades only the sounds of power-ups still running and
        // leaves the others alone.
        if (IsPowerUpActive(TongueDrill)) {
            GetSound(Sound::DrillIn)->Stop(kSoundFadeMs);
            GetSound(Sound::DrillMid)->Stop(kSoundFadeMs);
        }
        if (IsPowerUpActive(BonusPause)) GetSound(Sound::BonusPause)->Stop(kSoundFadeMs);
        record.AddStageTotals();
        return GetStageSummaryMode();
    }
    return this;
}
