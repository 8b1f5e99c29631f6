// lives.cpp -- the start of the death pause.
#include "rules/lives.h"

#include "playfield/hud.h"
#include "playfield/map_renderer.h"
#include "playfield/playfield_graphics.h"
#include "rules/play_state.h"
#include "rules/power_ups.h"

bool LoseLife(SDL_Surface* screen) {
    PlayState& play = GetPlayState();
    if (play.deathTimer == 0) {
        painPicture.Draw(screen, kHeadX, kHeadY);
        ForgetPowerUpIcons(kHeadX, kHeadY, painPicture.Width(), painPicture.Height());
        DrawTongueStub(screen);
    }
    play.deathTimer = kDeathPauseMs;
    for (int kind = 0; kind < kPowerUpKindCount; ++kind)
        if (play.powerUpTimers[kind] != 0) PowerUpOff(screen, static_cast<PowerUpKind>(kind));
    return false;
}
