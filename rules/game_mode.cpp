// game_mode.cpp -- placeholder until the play mode lands.
#include "rules/game_mode.h"

#include "core/clock.h"
#include "rules/frame_delta.h"

GameRecord& GetGameRecord() {
    static GameRecord record;
    return record;
}

int FrameDelta() {
    static bool first = true;
    static Uint32 last = 0;
    Uint32 now = GetTicks();
    int dt = first ? 0 : static_cast<int>(now - last);
    first = false;
    last = now;
    return dt > 150 ? 150 : dt;
}

void GameMode::NewGame(SDL_Surface*, int, GameType) {}
void GameMode::NextStage(SDL_Surface*) {}
GameType GameMode::GetGameType() const { return GameNormal; }
void GameMode::MarkOverlaysForRedraw() {}
Mode* GameMode::Update(SDL_Surface*) { return this; }
void GameMode::Redraw(SDL_Surface*) {}
Mode* GameMode::KeyDown(SDL_Surface*, SDLKey, int, int) { return this; }
Mode* GameMode::KeyUp(SDL_Surface*, SDLKey, int, int) { return this; }

GameMode* GetGameMode() {
    static GameMode mode;
    return &mode;
}
