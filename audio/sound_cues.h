// sound_cues.h -- every effect and music piece of the game by name, and what the rules ask the player to hear.
//
// The rules of play make no sound themselves: they append cues to their
// session, and the play mode plays them (PlaySoundCues, audio/sound_table.h)
// once the frame's rules have run, in the order they were asked for. Nothing
// here needs SDL or a sound service.
#ifndef SNUFFLEWICK_AUDIO_SOUND_CUES_H
#define SNUFFLEWICK_AUDIO_SOUND_CUES_H

#include <cstdint>
#include <vector>

#include "core/fatal_error.h"

enum class Sound {
    // Effects of play that the splash reads at start, in the order it reads them.
    EatBonus,
    EatQueen,
    EatAnt0,
    EatAnt1,
    EatAnt2,
    EatAnt3,
    EatAnt4,
    EatAnt5,
    EatAnt6,
    AntBite,
    Backup,
    StaticPop,
    DrillIn,
    DrillMid,
    DrillOut,
    DrillHitRock,
    ExtraLife,
    FastIn,
    FastOut,
    FreezeIn,
    FreezeOut,
    SteelIn,
    SteelOut,
    BonusPause,
    // Effects read the first time they play.
    StaticIn,
    StaticOut,
    MouseEnter,
    MouseClick,
    // Music, streamed from its file whenever it starts.
    Title,
    Scene1,
    Scene2,
    Scene3,
    Scene4,
    Scene5,
    Scene6,
    Scene7,
    Scene8,
    Scene9,
    Scene10,
    SceneBonus,
    EndScene,
    WinGame,
    LoseGame,
    Count
};

constexpr int kSoundCount = static_cast<int>(Sound::Count);
constexpr int kEatSoundCount = 7;  // EatAnt0 to EatAnt6, played in turn

// The k-th of the eating sounds (0 to 6).
constexpr Sound EatSound(int k) { return static_cast<Sound>(static_cast<int>(Sound::EatAnt0) + k); }
// The music of scene 1 to 10; another number ends the game with a fatal report.
inline Sound SceneMusic(int scene) {
    if (scene < 1 || scene > 10) FatalError("No music for scene %d\n", scene);
    return static_cast<Sound>(static_cast<int>(Sound::Scene1) + scene - 1);
}

enum class CueKind : uint8_t {
    Play,        // sound once, from the start
    Loop,        // sound until stopped
    Chain,       // sound once, then next until stopped
    Stop,        // sound stops, fading for ms
    Music,       // music piece sound, looping when loop
    StopMusic,
    FadeOutAll,  // every effect fades out over ms
    EatSound,    // the next of the eating sounds in their cycle
};

struct SoundCue {
    CueKind kind = CueKind::Play;
    Sound sound = Sound::Count;
    Sound next = Sound::Count;
    bool loop = false;
    int ms = 0;
};

struct SoundCues {
    std::vector<SoundCue> list;  // oldest first

    void Play(Sound sound) { list.push_back({CueKind::Play, sound, Sound::Count, false, 0}); }
    void Loop(Sound sound) { list.push_back({CueKind::Loop, sound, Sound::Count, true, 0}); }
    void Chain(Sound first, Sound next) { list.push_back({CueKind::Chain, first, next, true, 0}); }
    void Stop(Sound sound, int fadeMs) { list.push_back({CueKind::Stop, sound, Sound::Count, false, fadeMs}); }
    void Music(Sound piece, bool loop) { list.push_back({CueKind::Music, piece, Sound::Count, loop, 0}); }
    void StopMusic() { list.push_back({CueKind::StopMusic, Sound::Count, Sound::Count, false, 0}); }
    void FadeOutAll(int ms) { list.push_back({CueKind::FadeOutAll, Sound::Count, Sound::Count, false, ms}); }
    void NextEatSound() { list.push_back({CueKind::EatSound, Sound::Count, Sound::Count, false, 0}); }
};

#endif
