// sound_service.cpp -- the service in use, and the main-thread answer to the mixer's events.
#include "audio/sound_service.h"

#include <SDL.h>

#include <cstdint>

SoundService* g_sound = nullptr;

SoundSample::~SoundSample() = default;
SoundService::~SoundService() = default;

void HandleSoundUserEvent(int code, void* data1, void* data2) {
    bool loop = reinterpret_cast<intptr_t>(data2) != 0;
    if (code == UserEventChainSample) {
        if (data1) static_cast<SoundSample*>(data1)->Play(0, nullptr, loop);
    } else if (code == UserEventNextMusic) {
        // The name lives in the service and the audio thread may rewrite it:
        // copy it while the audio callback cannot run.
        std::string name;
        SDL_LockAudio();
        if (data1) name = static_cast<const char*>(data1);
        SDL_UnlockAudio();
        if (!name.empty() && g_sound) g_sound->PlayMusic(name, loop);
    }
}
