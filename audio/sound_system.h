// sound_system.h -- the registry of sound services and the choice of the best one.
#ifndef SNUFFLEWICK_AUDIO_SOUND_SYSTEM_H
#define SNUFFLEWICK_AUDIO_SOUND_SYSTEM_H

class SoundService;

class SoundSystem {
public:
    static void Register(SoundService* service);
    // A service that goes is never opened or chosen again.
    static void Unregister(SoundService* service);
    // Closes what was opened before, opens every registered service, sorts the
    // opened ones by priority. True when any opened.
    static bool OpenAll(int frequency, int bits, int outputChannels, int chunkSize, bool soundMuted,
                        bool musicMuted);
    static SoundService* Best();
};

SoundService* GetMixerSoundService();
SoundService* GetSilentSoundService();

#endif
