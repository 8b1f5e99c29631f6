// sound_system.cpp -- every sound service registers here; the best opened one is used.
#include "audio/sound_system.h"

#include <algorithm>
#include <vector>

#include "audio/sound_service.h"

namespace {
struct Registry {
    std::vector<SoundService*> all;
    std::vector<SoundService*> opened;  // sorted by Priority, lowest first
};

// Built on first use, so a service constructed during static initialisation
// always finds it; it outlives the services that registered.
Registry& GetRegistry() {
    static Registry registry;
    return registry;
}

void ConstructAllServices() {
    GetMixerSoundService();
    GetSilentSoundService();
}
}  // namespace

void SoundSystem::Register(SoundService* service) { GetRegistry().all.push_back(service); }

void SoundSystem::Unregister(SoundService* service) {
    Registry& registry = GetRegistry();
    for (std::vector<SoundService*>* list : {&registry.all, &registry.opened})
        list->erase(std::remove(list->begin(), list->end(), service), list->end());
}

bool SoundSystem::OpenAll(int frequency, int bits, int outputChannels, int chunkSize, bool soundMuted,
                          bool musicMuted) {
    ConstructAllServices();
    Registry& registry = GetRegistry();
    for (SoundService* service : registry.opened) {
        bool ignoredSound = false, ignoredMusic = false;
        service->Close(ignoredSound, ignoredMusic);
    }
    registry.opened.clear();
    for (SoundService* service : registry.all) {
        if (service->Open(frequency, bits, outputChannels, chunkSize, soundMuted, musicMuted)) {
            registry.opened.push_back(service);
        }
    }
    std::stable_sort(registry.opened.begin(), registry.opened.end(),
                     [](SoundService* a, SoundService* b) { return a->Priority() < b->Priority(); });
    return !registry.opened.empty();
}

SoundService* SoundSystem::Best() {
    Registry& registry = GetRegistry();
    return registry.opened.empty() ? GetSilentSoundService() : registry.opened.front();
}
