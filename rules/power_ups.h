// power_ups.h -- the seven timed effects, their grants, stacking and endings.
#ifndef SNUFFLEWICK_RULES_POWER_UPS_H
#define SNUFFLEWICK_RULES_POWER_UPS_H

struct PlaySession;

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

bool IsPowerUpActive(const PlaySession& session, PowerUpKind kind);
// One grant's time for the difficulty; Extra Life gets half.
int PowerUpDurationMs(PowerUpKind kind, int difficulty);
// Adds a grant to the kind's time left and starts its effect and sound.
void PowerUpOn(PlaySession& session, PowerUpKind kind);
// Ends the kind at once, with its end sound and effect.
void PowerUpOff(PlaySession& session, PowerUpKind kind);
// Counts every running timer down by dt and ends the kinds that run out.
void RunPowerUpTimers(PlaySession& session, int dt);

#endif
