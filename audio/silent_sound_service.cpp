// silent_sound_service.cpp -- the silent service's one instance and its shared sample.
#include "audio/silent_sound_service.h"

#include "audio/sound_system.h"

SilentSample* GetSilentSample() {
    static SilentSample sample;
    return &sample;
}

SilentSoundService::SilentSoundService() { SoundSystem::Register(this); }

SilentSoundService::~SilentSoundService() { SoundSystem::Unregister(this); }

SoundService* GetSilentSoundService() {
    static SilentSoundService service;
    return &service;
}
