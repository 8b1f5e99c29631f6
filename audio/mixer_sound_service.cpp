// mixer_sound_service.cpp -- SDL_mixer channels, chained samples and faded music.
#include "audio/mixer_sound_service.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "audio/silent_sound_service.h"
#include "audio/sound_system.h"
#include "core/fatal_error.h"

namespace {
// Plays effects and music through SDL_mixer and keeps its own record of who holds each channel and
// what follows. The main thread starts, stops and fades sounds; when one ends, SDL_mixer calls
// back on the audio thread, which updates the record and pushes a user event carrying the next
// sample or the next music name. Channel arrays and music pointers are therefore touched under the
// audio lock. Open must size the arrays before anything can play, and Close unhooks the callbacks
// before tearing the state down.
constexpr int kMixingChannels = 16;
constexpr int kMusicFadeMs = 500;

MixerSoundService* g_mixerService = nullptr;  // the instance the callbacks report to

// Holds the audio lock for a scope: the mixer's callbacks cannot run meanwhile.
class AudioLock {
public:
    AudioLock() { SDL_LockAudio(); }
    ~AudioLock() { SDL_UnlockAudio(); }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;
};

// data1 is passed on as a bare pointer, so whatever it points to must outlive the event's wait in
// the queue. The loop flag travels in data2 as 1 or 0.
void PushUserEvent(int code, void* data1, bool loop) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = SDL_USEREVENT;
    event.user.code = code;
    event.user.data1 = data1;
    event.user.data2 = reinterpret_cast<void*>(static_cast<intptr_t>(loop ? 1 : 0));
    SDL_PushEvent(&event);
}
}  // namespace

int MixerSoundService::MixerVolume(int percent) {
    // Mix_Volume reads a negative volume as a query; keep to its range. The
    // settings file may hold any int, so the product is taken in 64 bits.
    long long volume = static_cast<long long>(percent) * MIX_MAX_VOLUME / 100;
    // 90 percent gives 90 * 128 / 100 = 115; 150 gives 192 and is cut to 128; negative values end
    // at 0.
    return static_cast<int>(std::clamp<long long>(volume, 0, MIX_MAX_VOLUME));
}

MixerSoundService::MixerSoundService() {
    g_mixerService = this;
    SoundSystem::Register(this);
}

MixerSoundService::~MixerSoundService() {
    bool soundMuted = false, musicMuted = false;
    Close(soundMuted, musicMuted);
    // Cleared only while it still points here, so destroying an older instance does not cut a
    // newer one off from the callbacks.
    if (g_mixerService == this) g_mixerService = nullptr;
    SoundSystem::Unregister(this);
}

bool MixerSoundService::Open(int frequency, int bits, int outputChannels, int chunkSize, bool soundMuted,
                             bool musicMuted) {
    currentMusic_ = nullptr;
    // Any bit depth other than 16 falls back to signed 8-bit samples.
    Uint16 format = bits == 16 ? AUDIO_S16LSB : AUDIO_S8;
    if (Mix_OpenAudio(frequency, format, outputChannels, chunkSize) != 0) return false;
    // The arrays take the count the mixer reports, not the one requested, so every index it hands
    // out has a slot.
    int channels = Mix_AllocateChannels(kMixingChannels);
    {
        AudioLock lock;
        channelOwner_.assign(channels, nullptr);
        channelNext_.assign(channels, nullptr);
        channelLoop_.assign(channels, 0);
        currentMusic_ = nullptr;
        finishedMusic_ = nullptr;
        pendingMusic_.clear();
        announcedMusic_[0] = '\0';
    }
    Mix_ChannelFinished(&MixerSoundService::ChannelFinished);
    Mix_HookMusicFinished(&MixerSoundService::MusicFinished);
    // The flags are only recorded here; they take effect when SetVolume, PlayMusic or Play next
    // sets a volume.
    musicMuted_ = musicMuted;
    soundMuted_ = soundMuted;
    open_ = true;
    return true;
}

void MixerSoundService::Close(bool& soundMuted, bool& musicMuted) {
    soundMuted = soundMuted_;
    musicMuted = musicMuted_;
    // Makes a second Close, such as the destructor's, harmless: the flags are still reported but
    // nothing is freed twice.
    if (!open_) return;
    open_ = false;
    // Unhooked before the halts below, which would otherwise run the callbacks and post events for
    // sounds that are being torn down.
    Mix_ChannelFinished(nullptr);
    Mix_HookMusicFinished(nullptr);
    Mix_HaltMusic();
    Mix_AllocateChannels(0);
    Mix_Music* finished = nullptr;
    Mix_Music* current = nullptr;
    {
        AudioLock lock;
        // Guards against freeing the same piece twice should both pointers name it.
        finished = finishedMusic_ != currentMusic_ ? finishedMusic_ : nullptr;
        current = currentMusic_;
        finishedMusic_ = currentMusic_ = nullptr;
        pendingMusic_.clear();
        channelOwner_.clear();
        channelNext_.clear();
        channelLoop_.clear();
    }
    if (finished) Mix_FreeMusic(finished);
    if (current) Mix_FreeMusic(current);
    // The cache owns the samples, so pointers obtained from GetSample are invalid after this.
    for (auto& cached : samples_) delete cached.second;
    samples_.clear();
    Mix_CloseAudio();
}

SoundSample* MixerSoundService::GetSample(const std::string& fileName) {
    auto found = samples_.find(fileName);
    if (found != samples_.end()) return found->second;
    MixerSample* sample = new MixerSample(*this);
    if (!sample->Load(fileName)) {
        delete sample;  // not cached: the next request tries again
        return GetSilentSample();
    }
    samples_[fileName] = sample;
    return sample;
}

void MixerSoundService::SetVolume(int percent) {
    // The percentage is kept even while muted, so that unmuting can restore it.
    volume_ = percent;
    Mix_Volume(-1, soundMuted_ ? 0 : MixerVolume(percent));
    Mix_VolumeMusic(musicMuted_ ? 0 : MixerVolume(percent));
}

void MixerSoundService::HaltAllSounds() { Mix_HaltChannel(-1); }

void MixerSoundService::FadeOutAllSounds(int ms) { Mix_FadeOutChannel(-1, ms); }

void MixerSoundService::PlayMusic(const std::string& fileName, bool loop) {
    Mix_Music* toFree = nullptr;
    Mix_Music* stalled = nullptr;
    bool fading = false;
    {
        AudioLock lock;
        musicLoop_ = loop;
        // The callback only parks an ended piece here; this is one of the places where the main
        // thread frees it.
        if (finishedMusic_ && finishedMusic_ != currentMusic_) toFree = finishedMusic_;
        finishedMusic_ = nullptr;
        if (currentMusic_ && !Mix_PlayingMusic()) {
            // The piece never got going (Mix_PlayMusic failed), so no fade
            // would ever end it: drop it and start the new one at once.
            stalled = currentMusic_;
            currentMusic_ = nullptr;
        }
        if (currentMusic_) {
            // Stored under the lock before the fade is asked for, so if the old piece ends by
            // itself first, the callback still announces the new name.
            pendingMusic_ = fileName;
            fading = true;
        } else if (fileName == pendingMusic_) {
            // The announced piece has now been asked for; left in place, its name would be
            // announced again when the piece ends.
            pendingMusic_.clear();
        }
    }
    if (toFree) Mix_FreeMusic(toFree);
    if (stalled) Mix_FreeMusic(stalled);
    if (fading) {
        // The new piece starts when the fade has ended: the music-finished
        // callback announces the pending name. A later request during the same
        // fade only replaces that name.
        Mix_FadeOutMusic(kMusicFadeMs);
        return;
    }
    Mix_Music* music = Mix_LoadMUS(fileName.c_str());
    Mix_VolumeMusic(musicMuted_ ? 0 : MixerVolume(volume_));
    if (!music) FatalError("%s failed to load\n", fileName.c_str());
    {
        AudioLock lock;
        // Set before playback starts, so the callback finds the piece to park even if it ends at
        // once.
        currentMusic_ = music;
    }
    // -1 repeats without end, 1 plays the piece through once.
    Mix_PlayMusic(music, loop ? -1 : 1);
}

void MixerSoundService::StopMusic() {
    Mix_Music* toFree = nullptr;
    bool playing = false;
    {
        AudioLock lock;
        if (finishedMusic_ && finishedMusic_ != currentMusic_) toFree = finishedMusic_;
        finishedMusic_ = nullptr;
        playing = currentMusic_ != nullptr;
        if (playing) pendingMusic_.clear();  // nothing follows the fade
    }
    if (toFree) Mix_FreeMusic(toFree);
    if (playing) Mix_FadeOutMusic(kMusicFadeMs);
}

void MixerSoundService::ToggleMusic() {
    // Muting only sets the volume to zero: the piece plays on silently and is heard again from
    // wherever it has got to.
    musicMuted_ = !musicMuted_;
    SetVolume(volume_);
}

void MixerSoundService::ToggleSound() {
    soundMuted_ = !soundMuted_;
    SetVolume(volume_);
}

int MixerSoundService::ChannelCount() const {
    AudioLock lock;
    return static_cast<int>(channelOwner_.size());
}

bool MixerSoundService::ChannelReserved(int channel) const {
    AudioLock lock;
    return channel >= 0 && channel < static_cast<int>(channelOwner_.size()) && channelOwner_[channel];
}

// The answer is a snapshot: the callback may release the channel as soon as the lock is dropped.
const SoundSample* MixerSoundService::ChannelOwner(int channel) const {
    AudioLock lock;
    if (channel < 0 || channel >= static_cast<int>(channelOwner_.size())) return nullptr;
    return channelOwner_[channel];
}

std::string MixerSoundService::PendingMusic() const {
    AudioLock lock;
    return pendingMusic_;
}

bool MixerSoundService::MusicActive() const {
    AudioLock lock;
    return currentMusic_ != nullptr;
}

// Audio thread (or inside Mix_HaltChannel on the caller's): the lock is held.
void MixerSoundService::ChannelFinished(int channel) {
    MixerSoundService* service = g_mixerService;
    if (!service || channel < 0 || channel >= static_cast<int>(service->channelOwner_.size())) return;
    // SDL_mixer functions must not be called from its callbacks, so the follow-up is posted as an
    // event instead of being played here.
    if (service->channelNext_[channel]) {
        PushUserEvent(UserEventChainSample, service->channelNext_[channel], service->channelLoop_[channel] != 0);
    }
    service->channelOwner_[channel] = nullptr;
    service->channelNext_[channel] = nullptr;
    service->channelLoop_[channel] = 0;
}

// Audio thread, lock held.
void MixerSoundService::MusicFinished() {
    MixerSoundService* service = g_mixerService;
    if (!service) return;
    // Names longer than 511 bytes are cut to leave room for the terminating zero.
    size_t length = std::min(service->pendingMusic_.size(), kAnnouncedNameSize - 1);
    std::memcpy(service->announcedMusic_, service->pendingMusic_.data(), length);
    service->announcedMusic_[length] = '\0';
    PushUserEvent(UserEventNextMusic, service->announcedMusic_, service->musicLoop_);
    service->finishedMusic_ = service->currentMusic_;
    service->currentMusic_ = nullptr;
}

MixerSample::~MixerSample() { Unload(); }

bool MixerSample::Load(const std::string& fileName) {
    Unload();
    SDL_RWops* file = SDL_RWFromFile(fileName.c_str(), "rb");
    if (!file) return false;
    // The 1 makes SDL_mixer close the file itself, whether or not loading succeeds.
    chunk_ = Mix_LoadWAV_RW(file, 1);
    return chunk_ != nullptr;
}

void MixerSample::Unload() {
    if (chunk_) Mix_FreeChunk(chunk_);
    chunk_ = nullptr;
}

void MixerSample::Play(int fadeInMs, SoundSample* next, bool loop) {
    if (!chunk_) return;
    MixerSoundService& service = owner_;
    // The lock is held from the choice of the channel until it is marked as
    // ours, so a sample that ends at once still finds its chain recorded.
    AudioLock lock;
    int channels = static_cast<int>(service.channelOwner_.size());
    int ch = 0;
    while (ch < channels && (service.channelOwner_[ch] || Mix_Playing(ch))) ++ch;
    if (ch == channels) {
        std::printf("!");
        std::fflush(stdout);
        return;
    }
    // A sample with a follower plays once even when loop is set, since an endless one would never
    // reach it; the flag goes along with the chain event instead.
    int loops = (!next && loop) ? -1 : 0;
    int started = fadeInMs != 0 ? Mix_FadeInChannelTimed(ch, chunk_, loops, fadeInMs, -1)
                                : Mix_PlayChannelTimed(ch, chunk_, loops, -1);
    // Nothing has been recorded yet, so a failed start leaves the channel free.
    if (started < 0) return;
    // Skipped for a fade-in, which manages the channel's volume itself while it rises.
    if (fadeInMs == 0) Mix_Volume(ch, service.soundMuted_ ? 0 : MixerSoundService::MixerVolume(service.volume_));
    service.channelOwner_[ch] = this;
    service.channelNext_[ch] = next;
    service.channelLoop_[ch] = loop ? 1 : 0;
}

void MixerSample::Stop(int fadeOutMs) {
    MixerSoundService& service = owner_;
    AudioLock lock;
    int channels = static_cast<int>(service.channelOwner_.size());
    for (int ch = 0; ch < channels; ++ch) {
        if (service.channelOwner_[ch] != this) continue;
        // The chain is cleared first because halting, or the end of the fade, runs
        // ChannelFinished, which would post the follower.
        service.channelNext_[ch] = nullptr;
        service.channelLoop_[ch] = 0;
        if (fadeOutMs == 0) {
            service.channelOwner_[ch] = nullptr;
            // ChannelFinished can run inside this call on the same thread; that works because
            // SDL's audio lock may be nested.
            Mix_HaltChannel(ch);
        } else {
            Mix_FadeOutChannel(ch, fadeOutMs);
        }
    }
}

SoundService* GetMixerSoundService() {
    // Built, and so registered with SoundSystem, on the first call.
    static MixerSoundService service;
    return &service;
}
