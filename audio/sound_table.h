// sound_table.h -- every effect and music piece of the game by name, with its file in "sound/".
#ifndef SNUFFLEWICK_AUDIO_SOUND_TABLE_H
#define SNUFFLEWICK_AUDIO_SOUND_TABLE_H

#include "audio/sound_cues.h"

class SoundSample;

struct SoundFile {
    const char* fileName;
    bool preload;  // read by the splash, so that the first play reads no file
};

// Ordered by Sound.
extern const SoundFile kSoundFiles[kSoundCount];

const char* SoundFileName(Sound sound);

// The effect's sample from g_sound (loaded and cached on first use).
SoundSample* GetSound(Sound sound);
// Plays an effect once, from the start, with nothing chained.
void PlaySound(Sound sound);
// Starts a piece of music on g_sound (after the fade of the one playing).
void PlayMusicPiece(Sound piece, bool loop);
// Plays the next of the seven eating sounds; one cycle for the whole run,
// through stages, games and the menu (whose selection sound it is too).
void PlayEatSound();
// As at program start: the next eat sound is the first of the cycle.
void RestartEatSoundCycle();
// Plays what the rules asked for, in order, through g_sound, and empties the list.
void PlaySoundCues(SoundCues& cues);

#endif
