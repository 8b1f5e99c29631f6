// game_mode.cpp -- the play mode: runs the rules of a frame or a key, draws what they changed, hands over.
#include "rules/game_mode.h"

#include <utility>

#include "app/screens/menu_mode.h"
#include "audio/sound_service.h"
#include "audio/sound_table.h"
#include "playfield/frame_painter.h"
#include "playfield/map_renderer.h"
#include "rules/play_frame.h"
#include "rules/play_input.h"
#include "rules/play_session.h"
#include "rules/level_proof.h"
#include "rules/replay_recorder.h"
#include "rules/power_ups.h"
#include "rules/stages.h"
#include "screens/end_game_mode.h"
#include "screens/instructions_mode.h"
#include "screens/replay_shelf.h"
#include "screens/stage_summary_mode.h"

namespace {
// Each frame or key press first changes the game state through the rules, then has the recorded
// changes painted, and returns the mode that runs next. FinishFrame() makes that choice for
// frames, key releases and most key presses: it keeps this mode while points are still flying,
// then hands over to the end of the game or to the stage summary. Escape and F1 choose their mode
// directly.
constexpr int kSoundFadeMs = 1000;  // leaving a stage or the game fades its sounds out

// The input a key press gives the rules; false for keys the rules ignore.
bool PressInput(const PlaySession& session, SDLKey key, PlayInput& input) {
    switch (key) {
        case SDLK_SPACE:
            input = session.play.commentShowing ? PlayInput::CloseComment : PlayInput::RetractPressed;
            return true;
        case SDLK_UP: input = PlayInput::SteerUpPressed; return true;
        case SDLK_DOWN: input = PlayInput::SteerDownPressed; return true;
        case SDLK_LEFT: input = PlayInput::SteerLeftPressed; return true;
        case SDLK_RIGHT: input = PlayInput::SteerRightPressed; return true;
        case SDLK_p: input = PlayInput::Pause; return true;
        case SDLK_r: input = PlayInput::Restart; return true;
        default: return false;
    }
}

bool ReleaseInput(SDLKey key, PlayInput& input) {
    switch (key) {
        case SDLK_SPACE: input = PlayInput::RetractReleased; return true;
        case SDLK_UP: input = PlayInput::SteerUpReleased; return true;
        case SDLK_DOWN: input = PlayInput::SteerDownReleased; return true;
        case SDLK_LEFT: input = PlayInput::SteerLeftReleased; return true;
        case SDLK_RIGHT: input = PlayInput::SteerRightReleased; return true;
        default: return false;
    }
}
}  // namespace

bool PlayInputOfKey(SDLKey key, bool pressed, const PlaySession& session, PlayInput& input) {
    return pressed ? PressInput(session, key, input) : ReleaseInput(key, input);
}

GameMode* GetGameMode() {
    static GameMode mode;
    return &mode;
}

GameRecord& GetGameRecord() { return GetGameMode()->Session().record; }
PlayState& GetPlayState() { return GetGameMode()->Session().play; }

void GameMode::NewGame(SDL_Surface* screen, int section, GameType type) {
    NewGameAt(screen, type, FirstStageOfSection(section));
}

void GameMode::NewGameAt(SDL_Surface* screen, GameType type, int stage) {
    returnTo_ = nullptr;
    StartGame(session_, type, stage);
    GetGameRecorder().Begin(type, stage);
    Present(screen);
}

void GameMode::PlayLevel(SDL_Surface* screen, std::shared_ptr<const LevelFile> level, GameType type,
                         Mode* returnTo) {
    returnTo_ = returnTo;
    haveLevelRun_ = false;
    StartGame(session_, type, 1, std::move(level));
    GetGameRecorder().Begin(type, 1);
    Present(screen);
}

Mode* GameMode::LeaveGame() {
    g_sound->FadeOutAllSounds(kSoundFadeMs);
    session_.play.sceneNumber = -1;  // the next game starts its scene afresh
    return returnTo_ ? returnTo_ : GetMenuMode();
}

void GameMode::NextStage(SDL_Surface* screen) {
    StartStage(session_);
    Present(screen);
}

void GameMode::Present(SDL_Surface* screen) {
    PaintFrameChanges(screen, session_);
    PlaySoundCues(session_.sounds);
}

// A frame in which no millisecond has passed (the display runs faster than the
// clock ticks) is not handed to the rules; a tongue step it could have taken
// comes with the next tick. Unthrottled, the game would otherwise record
// hundreds of thousands of empty frames a minute.
Mode* GameMode::Update(SDL_Surface* screen, int frameMs) {
    if (frameMs <= 0) return FinishFrame();
    GetGameRecorder().Frame(frameMs);
    RunPlayFrame(session_, frameMs);
    Present(screen);
    return FinishFrame();
}

void GameMode::Redraw(SDL_Surface* screen) {
    MarkOverlaysForRedraw(session_);
    ShowSession(&session_);
    if (session_.play.gameInProgress) RedrawPlayfield(screen);
}

Mode* GameMode::KeyDown(SDL_Surface* screen, SDLKey key, int, int) {
    if (key == SDLK_ESCAPE) {
        KeepRecording(ReplayEnd::Quit);
        return LeaveGame();
    }
    PlayInput input;
    if (PlayInputOfKey(key, true, session_, input)) {
        if (!ApplyPlayInput(session_, input)) return this;
        GetGameRecorder().Input(input);
    } else {
        if (!TakesEveryPlayKey(session_)) return this;
        switch (key) {
            case SDLK_F1:
                GetInstructionsMode()->SetReturnMode(this);
                return GetInstructionsMode();
            case SDLK_m: g_sound->ToggleMusic(); break;
            case SDLK_s: g_sound->ToggleSound(); break;
            default: break;
        }
    }
    Present(screen);
    return FinishFrame();
}

// A release changes nothing on the screen.
Mode* GameMode::KeyUp(SDL_Surface*, SDLKey key, int, int) {
    PlayInput input;
    if (PlayInputOfKey(key, false, session_, input) && ApplyPlayInput(session_, input)) GetGameRecorder().Input(input);
    return FinishFrame();
}

Mode* GameMode::FinishFrame() {
    switch (NextPlayStep(session_)) {
        case PlayStep::Playing: return this;
        case PlayStep::GameEnded:
            g_sound->FadeOutAllSounds(kSoundFadeMs);
            EndGame(session_);
            KeepRecording(session_.record.won ? ReplayEnd::Won : ReplayEnd::GameOver);
            if (returnTo_) return LeaveGame();
            return GetEndGameMode();
        case PlayStep::StageWon:
            if (IsPowerUpActive(session_, TongueDrill)) {
                GetSound(Sound::DrillIn)->Stop(kSoundFadeMs);
                GetSound(Sound::DrillMid)->Stop(kSoundFadeMs);
            }
            if (IsPowerUpActive(session_, BonusPause)) GetSound(Sound::BonusPause)->Stop(kSoundFadeMs);
            EndStage(session_);
            // The second tutorial stage is the tutorial's last: its summary leads to the menu.
            if (session_.play.gameType == GameTutorial && session_.record.stage > 2) KeepRecording(ReplayEnd::Won, 2);
            return GetStageSummaryMode();
    }
    return this;
}

void GameMode::KeepRecording(ReplayEnd ended, int stage) {
    Replay replay;
    const GameRecord& record = session_.record;
    if (!GetGameRecorder().Finish(ended, record.score, stage > 0 ? stage : record.stage, replay)) return;
    if (!session_.ownLevel) {
        KeepLastGameReplay(replay);
        return;
    }
    // A level of the player's own is no campaign game: its run is kept for the
    // editor, marked as played on that level.
    MarkAsPlayedOn(replay, *session_.ownLevel);
    levelRun_ = replay;
    haveLevelRun_ = true;
}
