// power_ups.h -- the seven timed effects, their grants, stacking and endings.
#ifndef SNUFFLEWICK_RULES_POWER_UPS_H
#define SNUFFLEWICK_RULES_POWER_UPS_H

#include <SDL.h>

// Also the icon frame and the offset of the map item (code - 11).
enum PowerUpKind {
    ExtraLife = 0,
    SteelTongue,
    FastTongue,
    AntFreeze,
    TongueDrill,
    BonusPause,
    StaticCharge,
    kPowerUpKinds
};

bool IsPowerUpActive(PowerUpKind kind);
// One grant's time for the difficulty; Extra Life gets half.
int PowerUpDurationMs(PowerUpKind kind, int difficulty);
// Adds a grant to the kind's time left and starts its effect and sound.
void PowerUpOn(SDL_Surface* screen, PowerUpKind kind);
// Ends the kind at once, with its end sound and effect.
void PowerUpOff(SDL_Surface* screen, PowerUpKind kind);

#endif
