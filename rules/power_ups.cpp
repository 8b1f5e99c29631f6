// power_ups.cpp -- granting, stacking and ending the seven timed effects.
#include "rules/power_ups.h"

#include "audio/sound_cues.h"
#include "rules/difficulty.h"
#include "rules/frame_changes.h"
#include "rules/play_session.h"
#include "rules/tongue_moves.h"

namespace {
// Start and end sounds; null where a kind has none or handles its own.
constexpr Sound kNoSound = Sound::Count;  // the power-up makes its sound another way

// The grant sound plays at every grant, stacked ones included; the end sound plays once, when
// PowerUpOff ends the kind.
struct PowerUpSounds {
    Sound grant;
    Sound end;
};
// Indexed by PowerUpKind, so the rows must stay in the order of that enum.
constexpr PowerUpSounds kSounds[kPowerUpKinds] = {
    {Sound::ExtraLife, kNoSound},        // ExtraLife
    {Sound::SteelIn, Sound::SteelOut},   // SteelTongue
    {Sound::FastIn, Sound::FastOut},     // FastTongue
    {Sound::FreezeIn, Sound::FreezeOut}, // AntFreeze
    {kNoSound, Sound::DrillOut},         // TongueDrill: its start sound chains a loop
    {kNoSound, kNoSound},                // BonusPause: a loop while active
    {Sound::StaticIn, Sound::StaticOut}, // StaticCharge
};
static_assert(sizeof(kSounds) / sizeof(kSounds[0]) == kPowerUpKinds, "a sound pair per power-up kind");
// The timers in PlayState are sized by a constant of their own; this ties it to the enum, since
// kinds are used as indexes into them.
static_assert(kPowerUpKinds == kPowerUpKindCount, "a timer per power-up kind");

// kNoSound is the enum's count and no real cue, so it must not reach Play.
void PlayOnce(SoundCues& sounds, Sound sound) {
    if (sound != kNoSound) sounds.Play(sound);
}
}  // namespace

bool IsPowerUpActive(const PlaySession& session, PowerUpKind kind) { return session.play.powerUpTimers[kind] > 0; }

int PowerUpDurationMs(PowerUpKind kind, int difficulty) {
    int grant = RulesOf(difficulty).powerUpGrantMs;
    return kind == ExtraLife ? grant / 2 : grant;
}

// Grants add up: with 4000 ms left, a grant of 10000 ms makes 14000. The timer is raised before
// the effects below, so the kind already counts as active when they run.
void PowerUpOn(PlaySession& session, PowerUpKind kind) {
    PlayState& play = session.play;
    // Must be read before the grant is added, after which the timer is no longer zero.
    bool newlyActive = play.powerUpTimers[kind] == 0;
    play.powerUpTimers[kind] += PowerUpDurationMs(kind, play.difficulty);
    PlayOnce(session.sounds, kSounds[kind].grant);
    switch (kind) {
        case ExtraLife:
            // The life is given at once and for good; PowerUpOff takes nothing back when the timer
            // ends.
            ++play.lives;
            ChangedHud(session);
            break;
        case SteelTongue: ChangedWholeTongue(session); break;
        case FastTongue: SetTongueSpeed(session, play.tongueStepPeriod); break;
        case AntFreeze: ChangedAntCells(session); break;
        case TongueDrill:
            // Only for a fresh start, so that a stacked grant does not begin the running sound
            // again.
            if (newlyActive) session.sounds.Chain(Sound::DrillIn, Sound::DrillMid);
            ChangedTongueHead(session);
            break;
        case BonusPause:
            if (newlyActive) session.sounds.Loop(Sound::BonusPause);
            break;
        case StaticCharge:
        case kPowerUpKinds: break;
    }
}

// Does not ask whether the kind was active, so callers test the timer first; otherwise an idle
// kind would sound its ending.
void PowerUpOff(PlaySession& session, PowerUpKind kind) {
    PlayState& play = session.play;
    play.powerUpTimers[kind] = 0;
    PlayOnce(session.sounds, kSounds[kind].end);
    switch (kind) {
        case SteelTongue: ChangedWholeTongue(session); break;
        case FastTongue: play.tongueStepPeriod = kExtendPeriodMs; break;
        case AntFreeze: ChangedAntCells(session); break;
        case TongueDrill:
            // The drill may end during its opening sound or during the loop after it, so both are
            // stopped.
            session.sounds.Stop(Sound::DrillIn, 0);
            session.sounds.Stop(Sound::DrillMid, 0);
            ChangedTongueHead(session);
            break;
        case BonusPause: session.sounds.Stop(Sound::BonusPause, 0); break;
        case ExtraLife:
        case StaticCharge:
        case kPowerUpKinds: break;
    }
}

void RunPowerUpTimers(PlaySession& session, int dt) {
    PlayState& play = session.play;
    for (int kind = 0; kind < kPowerUpKindCount; ++kind) {
        // Idle kinds must be skipped: their timers would drop below zero and PowerUpOff would run
        // for them in every frame.
        if (play.powerUpTimers[kind] == 0) continue;
        play.powerUpTimers[kind] -= dt;
        // Time overrun is dropped, not carried over: 10 ms less a frame of 16 gives -6, which
        // PowerUpOff sets to 0.
        if (play.powerUpTimers[kind] <= 0) PowerUpOff(session, static_cast<PowerUpKind>(kind));
    }
}
