// mixer_sound_service.h -- effects and music through SDL_mixer.
#ifndef SNUFFLEWICK_AUDIO_MIXER_SOUND_SERVICE_H
#define SNUFFLEWICK_AUDIO_MIXER_SOUND_SERVICE_H

#include <SDL_mixer.h>

#include <map>
#include <string>
#include <vector>

#include "audio/sound_service.h"

class MixerSoundService;

class MixerSample : public SoundSample {
public:
    explicit MixerSample(MixerSoundService& owner) : owner_(owner) {}
    ~MixerSample() override;
    // Takes the lowest free channel; with none free prints "!" and drops the sound.
    void Play(int fadeInMs, SoundSample* next, bool loop) override;
    // Clears the chains of every channel this sample plays on; a fade keeps the
    // channel reserved until it ends.
    void Stop(int fadeOutMs) override;
    bool Load(const std::string& fileName) override;
    void Unload() override;

private:
    MixerSoundService& owner_;
    Mix_Chunk* chunk_ = nullptr;
};

// The per-channel arrays and the music fields are shared with SDL_mixer's
// callbacks, which run inside the audio callback with the audio lock held:
// the callbacks only touch that state and push events, and the main thread
// holds SDL_LockAudio whenever it reads or writes it.
class MixerSoundService : public SoundService {
public:
    MixerSoundService();
    ~MixerSoundService() override;

    int Priority() override { return 1; }
    std::string Name() override { return "SDL"; }
    void Close(bool& soundMuted, bool& musicMuted) override;
    bool Open(int frequency, int bits, int outputChannels, int chunkSize, bool soundMuted,
              bool musicMuted) override;
    SoundSample* GetSample(const std::string& fileName) override;
    void SetVolume(int percent) override;
    void HaltAllSounds() override;
    void FadeOutAllSounds(int ms) override;
    void PlayMusic(const std::string& fileName, bool loop) override;
    void StopMusic() override;
    void ToggleMusic() override;
    void ToggleSound() override;

    // The mixer volume (0..128) of a percentage: p * 128 / 100.
    static int MixerVolume(int percent);

    // For tests and diagnostics, read under the audio lock.
    int ChannelCount() const;
    bool ChannelReserved(int channel) const;
    const SoundSample* ChannelOwner(int channel) const;  // null when the channel is free
    std::string PendingMusic() const;
    bool MusicActive() const;  // a piece is loaded and has not finished
    bool IsOpen() const { return open_; }

private:
    friend class MixerSample;
    static void ChannelFinished(int channel);
    static void MusicFinished();

    bool open_ = false;
    bool soundMuted_ = false;
    bool musicMuted_ = false;
    int volume_ = 100;
    std::map<std::string, MixerSample*> samples_;

    std::vector<MixerSample*> channelOwner_;
    std::vector<SoundSample*> channelNext_;
    std::vector<char> channelLoop_;
    Mix_Music* currentMusic_ = nullptr;
    Mix_Music* finishedMusic_ = nullptr;
    std::string pendingMusic_;
    bool musicLoop_ = false;
    // The pending name as it was when the music ended; the user event points
    // here, so the text stays valid whatever the main thread does meanwhile.
    static constexpr size_t kAnnouncedNameSize = 512;
    char announcedMusic_[kAnnouncedNameSize] = {};
};

#endif
