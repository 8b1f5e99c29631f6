// busy_stage.cpp -- setting up the headless game, starting stage 5 afresh, and steering the tongue.
#include "bench/busy_stage.h"

#include <cstdlib>
#include <cstring>

#include "app/mode_switch.h"
#include "bot/key_events.h"
#include "audio/sound_service.h"
#include "audio/sound_system.h"
#include "core/clock.h"
#include "gfx/dirty_region.h"
#include "playfield/level_map.h"
#include "playfield/frame_painter.h"
#include "playfield/playfield_graphics.h"
#include "playfield/tile.h"
#include "rules/flying_texts.h"
#include "rules/game_mode.h"
#include "rules/play_state.h"
#include "rules/power_ups.h"

namespace {
constexpr Uint32 kStartTicks = 100000;
constexpr int kRegrantBelowMs = 100;  // Steel Tongue is picked up again this close to its end

struct Move {
    SDLKey key;
    int dx, dy, cells;
};
// Down from the root to the top gallery, then out right or left and down into the
// crowded galleries below.
const std::vector<Move> kRoutes[2] = {
    {{SDLK_DOWN, 0, 1, 2}, {SDLK_RIGHT, 1, 0, 5}, {SDLK_DOWN, 0, 1, 4}, {SDLK_RIGHT, 1, 0, 18},
     {SDLK_DOWN, 0, 1, 4}},
    {{SDLK_DOWN, 0, 1, 2}, {SDLK_LEFT, -1, 0, 11}, {SDLK_DOWN, 0, 1, 4}, {SDLK_LEFT, -1, 0, 11},
     {SDLK_DOWN, 0, 1, 4}},
};

SDLKey KeyTowards(const MapCell& from, const MapCell& to) {
    if (to.x > from.x) return SDLK_RIGHT;
    if (to.x < from.x) return SDLK_LEFT;
    if (to.y > from.y) return SDLK_DOWN;
    return SDLK_UP;
}

bool Enterable(TileCode t) { return t != Dirt && t != Rock && t != HiddenRock; }

// A "sample" whose playing is a scripted action; the loop plays it from its event.
class ScriptedAction : public SoundSample {
public:
    explicit ScriptedAction(std::function<void()> action) : action_(std::move(action)) {}
    void Play(int, SoundSample*, bool) override {
        std::function<void()> action = std::move(action_);
        delete this;  // pushed once, played once
        action();
    }
    void Stop(int) override {}
    bool Load(const std::string&) override { return true; }
    void Unload() override {}

private:
    std::function<void()> action_;
};
}  // namespace

void RunInFrame(std::function<void()> action) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = SDL_USEREVENT;
    event.user.code = UserEventChainSample;
    event.user.data1 = new ScriptedAction(std::move(action));
    event.user.data2 = nullptr;
    SDL_PushEvent(&event);
}

void SetUpHeadlessGame() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE);
    SetupVideo(kScreenWidth, kScreenHeight, kScreenDepth);
    g_sound = GetSilentSoundService();
    UseFakeClock(true);
    SetFakeTicks(kStartTicks);
    LoadPlayfieldGraphics();
}

void PressKey(SDLKey key) { PushKeyEvent(SDL_KEYDOWN, key); }
void ReleaseKey(SDLKey key) { PushKeyEvent(SDL_KEYUP, key); }

void TongueDriver::Plan() {
    for (int r = 0; r < 2; ++r) {
        std::vector<MapCell>& route = routes_[r];
        route.clear();
        MapCell at = {kRootCol, kRootRow};
        bool open = true;
        for (const Move& m : kRoutes[r]) {
            for (int i = 0; i < m.cells && open; ++i) {
                MapCell next = {at.x + m.dx, at.y + m.dy};
                if (!InsideMap(next.x, next.y) || !Enterable(GetTile(Game().liveMap, next.x, next.y))) {
                    open = false;
                    break;
                }
                route.push_back(next);
                at = next;
            }
        }
    }
    route_ = 0;
    retracting_ = false;
}

void TongueDriver::Hold(SDLKey key) {
    if (key == held_) return;
    if (held_ != SDLK_UNKNOWN) ReleaseKey(held_);
    if (key != SDLK_UNKNOWN) PressKey(key);
    held_ = key;
}

void TongueDriver::ReleaseAll() { Hold(SDLK_UNKNOWN); }

void TongueDriver::BeforeFrame() {
    PlayState& play = GetPlayState();
    // The frame's Update takes its 16 ms first; the grant comes after it.
    int steel = play.powerUpTimers[SteelTongue];
    if (steel > kFrameMs && steel <= kRegrantBelowMs) RunInFrame([] {
        PowerUpOn(Game(), SteelTongue);
        PaintFrameChanges(g_screen, Game());
    });

    const TonguePath& path = Game().tongue;
    const std::vector<MapCell>& route = routes_[route_];
    size_t out = path.size() - 1;  // cells beyond the root
    if (!retracting_) {
        // Off the route (a cell was taken from under it) or at its end: pull back.
        bool onRoute = out <= route.size() && (out == 0 || path.back() == route[out - 1]);
        if (!onRoute || out == route.size()) retracting_ = true;
    } else if (out == 0) {
        retracting_ = false;
        route_ = 1 - route_;
    }
    if (retracting_) {
        Hold(SDLK_SPACE);
        return;
    }
    const std::vector<MapCell>& next = routes_[route_];
    if (next.empty()) {
        ReleaseAll();
        return;
    }
    Hold(KeyTowards(path.back(), next[path.size() - 1]));
}

void NewBusyGame() {
    GameMode* game = GetGameMode();
    game->NewGameAt(g_screen, GameNormal, kBusyStage);
    PowerUpOn(Game(), SteelTongue);
    PaintFrameChanges(g_screen, Game());
    g_mode = game;
}

void StartBusyStage(FrameLoop& loop, TongueDriver& driver) {
    driver.ReleaseAll();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_USEREVENT && event.user.data1) delete static_cast<SoundSample*>(event.user.data1);
    }
    g_mode = nullptr;
    g_enteredMode = nullptr;
    PlayState& play = GetPlayState();
    // A new game leaves these as they were; a fresh process starts them at 0.
    play.larvaTimer = 0;
    play.lastShownSeconds = -1;
    NewBusyGame();
    g_mode->Redraw(g_screen);
    FlushDirtyRegion(g_screen);  // as a mode drawn outside the frame cycle does
    loop = FrameLoop();
    loop.clock.Start();  // the stage began now: its first frame takes one frame's time
    driver.Plan();
    StepClockAndKeys(driver);
    loop.RunFrame();  // enters the play mode
}

void StepClockAndKeys(TongueDriver& driver) {
    AdvanceFakeTicks(kFrameMs);
    driver.BeforeFrame();
}
