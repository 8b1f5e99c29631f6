// headless_game.cpp -- starting a stage on the dummy drivers and feeding the frame loop real key events.
#include "bot/headless_game.h"

#include <cstdlib>
#include <cstring>

#include "app/mode_switch.h"
#include "bot/key_events.h"
#include "audio/sound_service.h"
#include "audio/sound_system.h"
#include "core/clock.h"
#include "gfx/dirty_region.h"
#include "playfield/playfield_graphics.h"
#include "rules/game_mode.h"

namespace {
constexpr Uint32 kStartTicks = 50000;

// Whatever is still queued from the stage before is dropped, as a player's
// hands are off the keys between stages.
void DrainEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
}
}  // namespace

bool HeadlessGame::Open() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) != 0) return false;
    g_fullscreen = false;
    SetupVideo(kScreenWidth, kScreenHeight, kScreenDepth);
    g_sound = GetSilentSoundService();
    UseFakeClock(true);
    SetFakeTicks(kStartTicks);
    LoadPlayfieldGraphics();
    return true;
}

void HeadlessGame::Close() {
    g_mode = nullptr;
    g_enteredMode = nullptr;
    UseFakeClock(false);
    SDL_Quit();
}

void HeadlessGame::StartStage(int stage, GameType type) {
    DrainEvents();
    held_ = SDLK_UNKNOWN;
    g_mode = nullptr;
    g_enteredMode = nullptr;
    GameMode* game = GetGameMode();
    game->NewGameAt(g_screen, type, stage);
    g_mode = game;
    game->Redraw(g_screen);
    FlushDirtyRegion(g_screen);
    loop_ = FrameLoop();
    RunFrame(0);  // enters the play mode; no time passes
}

void HeadlessGame::Hold(SDLKey key) {
    if (key == held_) return;
    if (held_ != SDLK_UNKNOWN) PushKeyEvent(SDL_KEYUP, held_);
    if (key != SDLK_UNKNOWN) PushKeyEvent(SDL_KEYDOWN, key);
    held_ = key;
}

void HeadlessGame::Tap(SDLKey key) {
    Hold(SDLK_UNKNOWN);
    PushKeyEvent(SDL_KEYDOWN, key);
    PushKeyEvent(SDL_KEYUP, key);
}

void HeadlessGame::RunFrame(int frameMs) {
    AdvanceFakeTicks(static_cast<Uint32>(frameMs));
    loop_.RunFrame();
}

Uint32 HeadlessGame::Now() const { return GetTicks(); }

bool HeadlessGame::InPlay() const { return g_mode == GetGameMode(); }

const PlaySession& HeadlessGame::Session() const { return GetGameMode()->Session(); }
