// sound_service.h -- the interface every sound goes through; g_sound is the one in use.
#ifndef SNUFFLEWICK_AUDIO_SOUND_SERVICE_H
#define SNUFFLEWICK_AUDIO_SOUND_SERVICE_H

#include <string>

// SDL user-event codes pushed from the mixer's callbacks, answered by the frame loop.
enum UserEventCode {
    UserEventChainSample = 0,  // data1: SoundSample* to play next, data2: loop flag
    UserEventNextMusic = 1,    // data1: pending music file name, data2: loop flag
};

class SoundSample {
public:
    virtual ~SoundSample();
    // Plays once, or forever when loop is set and nothing is chained; when the
    // channel ends, next (if any) is played with the loop flag.
    virtual void Play(int fadeInMs, SoundSample* next, bool loop) = 0;
    virtual void Stop(int fadeOutMs) = 0;
    virtual bool Load(const std::string& fileName) = 0;
    virtual void Unload() = 0;
};

class SoundService {
public:
    virtual ~SoundService();
    virtual int Priority() = 0;  // lower is preferred
    virtual std::string Name() = 0;
    virtual void Close(bool& soundMuted, bool& musicMuted) = 0;
    virtual bool Open(int frequency, int bits, int outputChannels, int chunkSize, bool soundMuted,
                      bool musicMuted) = 0;
    // Never null: a file that cannot be loaded gives a sample that plays nothing.
    virtual SoundSample* GetSample(const std::string& fileName) = 0;
    virtual void SetVolume(int percent) = 0;
    virtual void HaltAllSounds() = 0;
    virtual void FadeOutAllSounds(int ms) = 0;
    // A missing music file is fatal ("%s failed to load\n").
    virtual void PlayMusic(const std::string& fileName, bool loop) = 0;
    virtual void StopMusic() = 0;
    virtual void ToggleMusic() = 0;
    virtual void ToggleSound() = 0;
};

extern SoundService* g_sound;

// Answers the user events the mixer's callbacks pushed (called by the frame loop).
void HandleSoundUserEvent(int code, void* data1, void* data2);

#endif
