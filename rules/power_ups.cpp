// power_ups.cpp -- granting, stacking and ending the seven timed effects.
#include "rules/power_ups.h"

#include "audio/sound_service.h"
#include "playfield/hud.h"
#include "playfield/map_renderer.h"
#include "playfield/tongue.h"
#include "rules/play_state.h"

namespace {
constexpr int kGrantMs[2] = {8000, 7000};  // Easy, Normal

// Start and end sounds; null where a kind has none or handles its own.
struct PowerUpSounds {
    const char* grant;
    const char* end;
};
constexpr PowerUpSounds kSounds[kPowerUpKinds] = {
    {"sound/sndExtraLife.ogg", nullptr},                 // ExtraLife
    {"sound/sndSteelIn.ogg", "sound/sndSteelOut.ogg"},   // SteelTongue
    {"sound/sndFastIn.ogg", "sound/sndFastOut.ogg"},     // FastTongue
    {"sound/sndFreezeIn.ogg", "sound/sndFreezeOut.ogg"}, // AntFreeze
    {nullptr, "sound/sndDrillOut.ogg"},                  // TongueDrill: its start sound chains a loop
    {nullptr, nullptr},                                  // BonusPause: a loop while active
    {"sound/sndStaticIn.ogg", "sound/sndStaticOut.ogg"}, // StaticCharge
};
static_assert(sizeof(kSounds) / sizeof(kSounds[0]) == kPowerUpKinds, "a sound pair per power-up kind");
static_assert(kPowerUpKinds == kPowerUpKindCount, "a timer per power-up kind");

void PlayOnce(const char* fileName) {
    if (fileName) g_sound->GetSample(fileName)->Play(0, nullptr, false);
}

void StopNow(const char* fileName) { g_sound->GetSample(fileName)->Stop(0); }
}  // namespace

bool IsPowerUpActive(PowerUpKind kind) { return GetPlayState().powerUpTimers[kind] > 0; }

int PowerUpDurationMs(PowerUpKind kind, int difficulty) {
    return kind == ExtraLife ? kGrantMs[difficulty] / 2 : kGrantMs[difficulty];
}

void PowerUpOn(SDL_Surface* screen, PowerUpKind kind) {
    PlayState& play = GetPlayState();
    bool newlyActive = play.powerUpTimers[kind] == 0;
    play.powerUpTimers[kind] += PowerUpDurationMs(kind, play.difficulty);
    PlayOnce(kSounds[kind].grant);
    switch (kind) {
        case ExtraLife:
            ++play.lives;
            UpdateHud(screen);
            break;
        case SteelTongue: RedrawTongue(screen); break;
        case FastTongue: SetTongueSpeed(play.tongueStepPeriod); break;
        case AntFreeze: RedrawAntCells(screen); break;
        case TongueDrill:
            if (newlyActive) {
                SoundSample* loop = g_sound->GetSample("sound/sndDrillMid.ogg");
                g_sound->GetSample("sound/sndDrillIn.ogg")->Play(0, loop, true);
            }
            DrawTongueHead(screen);
            break;
        case BonusPause:
            if (newlyActive) g_sound->GetSample("sound/sndBonusPause.ogg")->Play(0, nullptr, true);
            break;
        case StaticCharge:
        case kPowerUpKinds: break;
    }
}

void PowerUpOff(SDL_Surface* screen, PowerUpKind kind) {
    PlayState& play = GetPlayState();
    play.powerUpTimers[kind] = 0;
    PlayOnce(kSounds[kind].end);
    switch (kind) {
        case SteelTongue: RedrawTongue(screen); break;
        case FastTongue: play.tongueStepPeriod = kExtendPeriodMs; break;
        case AntFreeze: RedrawAntCells(screen); break;
        case TongueDrill:
            StopNow("sound/sndDrillIn.ogg");
            StopNow("sound/sndDrillMid.ogg");
            DrawTongueHead(screen);
            break;
        case BonusPause: StopNow("sound/sndBonusPause.ogg"); break;
        case ExtraLife:
        case StaticCharge:
        case kPowerUpKinds: break;
    }
}
