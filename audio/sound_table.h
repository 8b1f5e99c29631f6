// sound_table.h -- every effect and music piece of the game by name, with its file in "sound/".
#ifndef SNUFFLEWICK_AUDIO_SOUND_TABLE_H
#define SNUFFLEWICK_AUDIO_SOUND_TABLE_H

class SoundSample;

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

struct SoundFile {
    const char* fileName;
    bool preload;  // read by the splash, so that the first play reads no file
};

// Ordered by Sound.
extern const SoundFile kSoundFiles[kSoundCount];

const char* SoundFileName(Sound sound);
// The k-th of the eating sounds (0 to 6).
Sound EatSound(int k);
// The music of scene 1 to 10; another number ends the game with a fatal report.
Sound SceneMusic(int scene);

// The effect's sample from g_sound (loaded and cached on first use).
SoundSample* GetSound(Sound sound);
// Plays an effect once, from the start, with nothing chained.
void PlaySound(Sound sound);
// Starts a piece of music on g_sound (after the fade of the one playing).
void PlayMusicPiece(Sound piece, bool loop);

#endif
