// game_mode.cpp -- the play mode: the frame of a stage, its keys, pause, comments and lost lives.
#include "rules/game_mode.h"


#include "app/screens/menu_mode.h"
#include "audio/sound_service.h"
#include "audio/sound_table.h"
#include "playfield/hud.h"
#include "playfield/level_map.h"
#include "playfield/map_renderer.h"
#include "playfield/playfield_graphics.h"
#include "playfield/tongue.h"
#include "rules/ants.h"
#include "rules/flying_texts.h"
#include "rules/lives.h"
#include "rules/play_state.h"
#include "rules/power_ups.h"
#include "rules/stages.h"
#include "screens/end_game_mode.h"
#include "screens/instructions_mode.h"
#include "screens/stage_summary_mode.h"

namespace {
constexpr int kStartingLives[2] = {6, 5};  // Easy, Normal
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
    PlayState& play = GetPlayState();
    GameRecord& record = GetGameRecord();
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
    record.stage = section == 1 ? 1 : 5 * section - 4;
    StartStage(screen);
    play.gameInProgress = true;
}

void GameMode::NextStage(SDL_Surface* screen) { StartStage(screen); }

void GameMode::MarkOverlaysForRedraw() {
    PlayState& play = GetPlayState();
    if (play.pauseState == PausedBoxDrawn) play.pauseState = PausedBoxPending;
    if (play.commentIndex < 0) play.commentIndex = -play.commentIndex;
}

Mode* GameMode::Update(SDL_Surface* screen, int frameMs) {
    PlayState& play = GetPlayState();
    int dt = frameMs;
    if (play.pauseState != Running) {
        if (play.pauseState == PausedBoxPending) {
            ShowPauseBox(screen);
            play.pauseState = PausedBoxDrawn;
        }
        return this;
    }
    if (play.commentShowing) {
        if (play.commentIndex > 0) {
            const CommentList& comments = GetCommentList();
            size_t k = static_cast<size_t>(play.commentIndex - 1);
            ShowCommentBox(screen, k < comments.size() ? comments[k].c_str() : "");
            play.commentIndex = -play.commentIndex;
        }
        return this;
    }
    UpdateFlyingTexts(screen, dt);
    if (play.stageComplete) return FinishFrame();
    GetGameRecord().playTime += dt;
    if (!RunDeathPause(screen, dt)) return FinishFrame();
    RunBonusTimer(screen, dt);
    RunLarvae(screen, dt);
    RunPowerUpTimers(screen, dt);
    DrawPowerUpIcons(screen);
    UpdateTongue(screen, dt);
    play.antTimer += dt;
    if (play.antTimer >= play.antStepPeriod) {
        MoveAnts(screen);
        play.antTimer -= play.antStepPeriod;
    }
    return FinishFrame();
}

bool GameMode::RunDeathPause(SDL_Surface* screen, int dt) {
    PlayState& play = GetPlayState();
    if (play.deathTimer == 0) return true;
    play.deathTimer -= dt;
    if (play.deathTimer > 0) return false;
    play.lives -= 1;
    if (play.lives <= 0) return false;
    play.deathTimer = 0;
    if (play.gameType == GameEasy) EasyRecovery(screen);
    else ResetStage(screen);
    return true;
}

void GameMode::RunBonusTimer(SDL_Surface* screen, int dt) {
    PlayState& play = GetPlayState();
    if (play.bonusTimer == 0 || IsPowerUpActive(BonusPause)) return;
    play.bonusTimer -= dt;
    if (play.bonusTimer < 1000) {
        play.bonusTimer = 0;
        if (IsBonusStage()) {
            GetGameRecord().stage += 1;
            play.stageComplete = true;
        }
    }
    int seconds = play.bonusTimer / 1000;
    if (seconds != play.lastShownSeconds) {
        UpdateBonusBox(screen);
        play.lastShownSeconds = seconds;
    }
}

void GameMode::RunLarvae(SDL_Surface* screen, int dt) {
    PlayState& play = GetPlayState();
    if (play.larvaPeriod == 0 || GetLarvaList().empty() || IsPowerUpActive(AntFreeze)) return;
    play.larvaTimer += dt;
    if (play.larvaTimer < play.larvaPeriod) return;
    // No room now: try again after one ant step rather than a whole period.
    play.larvaTimer -= HatchLarva(screen) ? play.larvaPeriod : play.antStepPeriod;
}

void GameMode::RunPowerUpTimers(SDL_Surface* screen, int dt) {
    PlayState& play = GetPlayState();
    for (int kind = 0; kind < kPowerUpKindCount; ++kind) {
        if (play.powerUpTimers[kind] == 0) continue;
        play.powerUpTimers[kind] -= dt;
        if (play.powerUpTimers[kind] <= 0) PowerUpOff(screen, static_cast<PowerUpKind>(kind));
    }
}

void GameMode::EasyRecovery(SDL_Surface* screen) {
    TonguePath& path = GetTonguePath();
    const MapCell root = path.front();
    TileCode atRoot = GetTile(liveMap, root.x, root.y);
    if (atRoot == Ant || atRoot == PowerAnt || atRoot == BullAnt) RemoveAntAt(root.x, root.y);
    for (size_t i = 1; i < path.size(); ++i)
        if (GetTile(liveMap, path[i].x, path[i].y) == Tongue) SetTile(liveMap, path[i].x, path[i].y, Tunnel);
    // Items the tongue took come back, so the stage stays winnable.
    for (int row = 0; row < kMapHeight; ++row) {
        for (int col = 0; col < kMapWidth; ++col) {
            TileCode t = GetTile(templateMap, col, row);
            if (t < SteelItem || t > StaticItem) continue;
            RemoveAntAt(col, row);
            SetTile(liveMap, col, row, t);
        }
    }
    path.resize(1);
    SetTile(liveMap, root.x, root.y, Tongue);
    RedrawPlayfield(screen);
}

void GameMode::Redraw(SDL_Surface* screen) {
    MarkOverlaysForRedraw();
    if (GetPlayState().gameInProgress) RedrawPlayfield(screen);
}

void GameMode::TogglePause(SDL_Surface* screen) {
    PlayState& play = GetPlayState();
    if (play.pauseState != Running) {
        CloseMessageBox(screen);
        PlayMusicPiece(SceneMusic(play.sceneNumber), true);
        play.pauseState = Running;
    } else {
        g_sound->StopMusic();
        play.pauseState = PausedBoxPending;
    }
}

Mode* GameMode::KeyDown(SDL_Surface* screen, SDLKey key, int, int) {
    PlayState& play = GetPlayState();
    if (play.stageComplete && key != SDLK_ESCAPE) return this;
    if (play.pauseState != Running && key != SDLK_ESCAPE && key != SDLK_p) return this;
    if (play.commentShowing && key != SDLK_ESCAPE && key != SDLK_SPACE) return this;
    switch (key) {
        case SDLK_ESCAPE:
            g_sound->FadeOutAllSounds(kSoundFadeMs);
            play.sceneNumber = -1;  // the next game starts its scene afresh
            return GetMenuMode();
        case SDLK_F1:
            GetInstructionsMode()->SetReturnMode(this);
            return GetInstructionsMode();
        case SDLK_SPACE:
            if (play.commentShowing) {
                CloseMessageBox(screen);
                play.commentShowing = false;
            } else {
                play.direction = DirectionRetract;
                PlaySound(Sound::Backup);
                SetTongueSpeed(kRetractPeriodMs);
            }
            break;
        case SDLK_m: g_sound->ToggleMusic(); break;
        case SDLK_p: TogglePause(screen); break;
        case SDLK_r:
            LoseLife(screen);
            ResetStage(screen);
            break;
        case SDLK_s: g_sound->ToggleSound(); break;
        case SDLK_UP:
        case SDLK_DOWN:
        case SDLK_RIGHT:
        case SDLK_LEFT:
            play.direction = DirectionOfKey(key);
            SetTongueSpeed(kExtendPeriodMs);
            break;
        default: break;
    }
    return FinishFrame();
}

Mode* GameMode::KeyUp(SDL_Surface*, SDLKey key, int, int) {
    PlayState& play = GetPlayState();
    Direction released = DirectionOfKey(key);
    // Releasing a key other than the one that steers leaves the tongue going.
    if (released != DirectionNone && play.direction == released) play.direction = DirectionNone;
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
