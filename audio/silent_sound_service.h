// silent_sound_service.h -- "No Sound": the stand-in that plays nothing and cannot fail.
#ifndef SNUFFLEWICK_AUDIO_SILENT_SOUND_SERVICE_H
#define SNUFFLEWICK_AUDIO_SILENT_SOUND_SERVICE_H

#include "audio/sound_service.h"

class SilentSample : public SoundSample {
public:
    void Play(int, SoundSample*, bool) override {}
    void Stop(int) override {}
    bool Load(const std::string&) override { return true; }
    void Unload() override {}
};

// The one sample every silent request gets (also the mixer's answer for a
// file that would not load).
SilentSample* GetSilentSample();

class SilentSoundService : public SoundService {
public:
    SilentSoundService();
    ~SilentSoundService() override;
    int Priority() override { return 1000; }
    std::string Name() override { return "No Sound"; }
    void Close(bool& soundMuted, bool& musicMuted) override {
        soundMuted = false;
        musicMuted = false;
    }
    bool Open(int, int, int, int, bool, bool) override { return true; }
    SoundSample* GetSample(const std::string&) override { return GetSilentSample(); }
    void SetVolume(int) override {}
    void HaltAllSounds() override {}
    void FadeOutAllSounds(int) override {}
    void PlayMusic(const std::string&, bool) override {}
    void StopMusic() override {}
    void ToggleMusic() override {}
    void ToggleSound() override {}
};

#endif
