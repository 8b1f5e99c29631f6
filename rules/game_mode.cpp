// game_mode.cpp -- the play mode: runs the rules of a frame or a key, draws what they changed, hands over.
#include "rules/game_mode.h"

#include "app/screens/menu_mode.h"
#include "audio/sound_service.h"
#include "audio/sound_table.h"
#include "playfield/frame_painter.h"
#include "playfield/map_renderer.h"
#include "rules/flying_texts.h"
#include "rules/play_frame.h"
#include "rules/play_input.h"
#include "rules/play_state.h"
#include "rules/power_ups.h"
#include "rules/stages.h"
#include "screens/end_game_mode.h"
#include "screens/instructions_mode.h"
#include "screens/stage_summary_mode.h"

namespace {
constexpr int kSoundFadeMs = 1000;  // leaving a stage or the game fades its sounds out

// The input a key press gives the rules; false for keys the rules ignore.
bool PressInput(SDLKey key, PlayInput& input) {
    switch (key) {
        case SDLK_SPACE:
            input = GetPlayState().commentShowing ? PlayInput::CloseComment : PlayInput::RetractPressed;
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
    PaintFrameChanges(screen);
    return FinishFrame();
}

void GameMode::Redraw(SDL_Surface* screen) {
    MarkOverlaysForRedraw();
    if (GetPlayState().gameInProgress) RedrawPlayfield(screen);
}

Mode* GameMode::KeyDown(SDL_Surface* screen, SDLKey key, int, int) {
    if (key == SDLK_ESCAPE) {
        g_sound->FadeOutAllSounds(kSoundFadeMs);
        GetPlayState().sceneNumber = -1;  // the next game starts its scene afresh
        return GetMenuMode();
    }
    PlayInput input;
    if (PressInput(key, input)) {
        if (!ApplyPlayInput(input)) return this;
    } else {
        if (!TakesEveryPlayKey()) return this;
        switch (key) {
            case SDLK_F1:
                GetInstructionsMode()->SetReturnMode(this);
                return GetInstructionsMode();
            case SDLK_m: g_sound->ToggleMusic(); break;
            case SDLK_s: g_sound->ToggleSound(); break;
            default: break;
        }
    }
    PaintFrameChanges(screen);
    return FinishFrame();
}

// A release changes nothing on the screen.
Mode* GameMode::KeyUp(SDL_Surface*, SDLKey key, int, int) {
    PlayInput input;
    if (ReleaseInput(key, input)) ApplyPlayInput(input);
    return FinishFrame();
}

Mode* GameMode::FinishFrame() {
    PlayState& play = GetPlayState();
    GameRecord& record = GetGameRecord();
    if (play.lives < 1 || !play.gameInProgress || record.stage > LastStage) {
        if (FlyingTextCount() > 0) return this;  // the points finish their flight first
        g_sound->FadeOutAllSounds(kSoundFadeMs);
        play.sceneNumber = -1;
        record.AddStageTotals();
        if (record.stage > LastStage) record.stage = LastStage;
        if (record.stage == LastStage && play.lives > 0) record.won = true;
        return GetEndGameMode();
    }
    if (play.stageComplete) {
        if (FlyingTextCount() > 0) return this;
        play.stageComplete = false;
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
