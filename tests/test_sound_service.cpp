// test_sound_service.cpp -- the mixer service on the real SDL_mixer, the silent one, the registry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/mode_switch.h"
#include "audio/mixer_sound_service.h"
#include "audio/silent_sound_service.h"
#include "audio/sound_system.h"
#include "tests/support/game_test.h"

namespace {
// Forwards to the mixer and notes every PlayMusic, wherever it came from: the
// test's own calls or the loop answering a music-finished event.
class MusicLog : public SilentSoundService {
public:
    explicit MusicLog(SoundService& inner) : inner_(inner) {}
    // Only PlayMusic is passed on. Every other call on the log is answered by the silent base
    // class and never reaches the wrapped service, so tests that need volume, muting or stopping
    // call the mixer directly. The name is noted before the call is forwarded.
    void PlayMusic(const std::string& fileName, bool loop) override {
        calls.push_back(fileName);
        inner_.PlayMusic(fileName, loop);
    }
    // File names in the order they were asked for, repeats included.
    std::vector<std::string> calls;

private:
    // Held by reference, so the wrapped service has to outlive the log.
    SoundService& inner_;
};
}  // namespace

// ---- the silent service and the registry -----------------------------------

TEST(SilentSoundService, EveryCallSucceedsAndReportsNothingMuted) {
    SoundService* silent = GetSilentSoundService();
    EXPECT_EQ(silent->Name(), "No Sound");
    // The mixer reports 1 for its priority, and OpenAll prefers it when both can open: the lower
    // number wins, which leaves this service as the last resort.
    EXPECT_EQ(silent->Priority(), 1000);
    EXPECT_TRUE(silent->Open(22050, 16, 2, 1024, true, true));
    SoundSample* sample = silent->GetSample("sound/anything.ogg");
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(silent->GetSample("sound/other.ogg"), sample) << "one shared sample";
    EXPECT_TRUE(sample->Load("x"));
    sample->Play(10, sample, true);
    sample->Stop(100);
    silent->SetVolume(50);
    silent->ToggleMusic();
    silent->ToggleSound();
    silent->PlayMusic("sound/missing.ogg", true);  // never fatal: nothing is loaded
    silent->StopMusic();
    silent->HaltAllSounds();
    silent->FadeOutAllSounds(100);
    // Both flags start true, so the false values checked below show that Close wrote them.
    bool soundMuted = true, musicMuted = true;
    silent->Close(soundMuted, musicMuted);
    EXPECT_FALSE(soundMuted);
    EXPECT_FALSE(musicMuted);
}

TEST_F(GameTest, OpenAllPrefersTheMixerAndFallsBackToSilence) {
    EXPECT_TRUE(SoundSystem::OpenAll(22050, 16, 2, 1024, false, false));
    EXPECT_EQ(SoundSystem::Best(), GetMixerSoundService());
    EXPECT_EQ(SoundSystem::Best()->Name(), "SDL");

    // No audio device to be had: the silent service is the best one left.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // SDL reads the driver name when the audio subsystem starts. Without shutting it down here,
    // the driver already running would stay in use and the changed variable would have no effect.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    EXPECT_TRUE(SoundSystem::OpenAll(22050, 16, 2, 1024, false, false));
    EXPECT_EQ(SoundSystem::Best(), GetSilentSoundService());
    bool ignoredSound = false, ignoredMusic = false;
    GetMixerSoundService()->Close(ignoredSound, ignoredMusic);
    // The environment belongs to the whole process, so the unusable driver name would otherwise
    // remain set for the tests that run after this one.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// A service made for a while (a test's wrapper, say) registers itself; once
// gone it is neither opened nor chosen.
TEST_F(GameTest, AServiceThatIsGoneIsNeverOpenedAgain) {
    { MusicLog passing(*GetSilentSoundService()); }
    // The wrapper was destroyed at the closing brace above, so a registry that still held its
    // pointer would call into a dead object here.
    EXPECT_TRUE(SoundSystem::OpenAll(22050, 16, 2, 1024, false, false));
    EXPECT_EQ(SoundSystem::Best(), GetMixerSoundService());
    bool ignoredSound = false, ignoredMusic = false;
    GetMixerSoundService()->Close(ignoredSound, ignoredMusic);
}

TEST(MixerVolume, PercentMapsOntoTheMixerScale) {
    // The result is cut down, not rounded: 90% is 90 * 128 / 100 = 115.2, giving 115, and 10% is
    // 12.8, giving 12. Percentages outside 0 to 100 are clamped, so 150 gives 128 and -10 gives 0.
    const int cases[][2] = {{100, 128}, {90, 115}, {50, 64}, {10, 12}, {0, 0}, {150, 128}, {-10, 0}};
    for (const auto& c : cases) EXPECT_EQ(MixerSoundService::MixerVolume(c[0]), c[1]) << c[0] << "%";
}

// ---- the mixer service -----------------------------------------------------

class SoundServiceTest : public MixerTest {
protected:
    void SetUp() override {
        MixerTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so this one has to
        // check for it before going on.
        if (HasFatalFailure()) return;
        shortWav = dir.File("short.wav");
        longWav = dir.File("long.wav");
        otherWav = dir.File("other.wav");
        // The lengths are in milliseconds. The short file ends by itself within a test, while the
        // two long ones outlast the waits, so when they go quiet early it is because something
        // stopped them.
        ASSERT_TRUE(WriteTestWav(shortWav, 60));
        ASSERT_TRUE(WriteTestWav(longWav, 4000));
        ASSERT_TRUE(WriteTestWav(otherWav, 4000));
    }
    // The channel a sample plays on, or -1.
    int ChannelOf(const SoundSample* sample) const {
        // Goes by ownership, not by whether the channel is audible. A sample that plays on several
        // channels is reported on the lowest one.
        for (int ch = 0; ch < mixer->ChannelCount(); ++ch) {
            if (mixer->ChannelOwner(ch) == sample) return ch;
        }
        return -1;
    }

    TempDir dir;
    std::string shortWav, longWav, otherWav;
};

TEST_F(SoundServiceTest, OpenGivesSixteenChannelsAndTheNameSdl) {
    EXPECT_TRUE(mixer->IsOpen());
    EXPECT_EQ(mixer->ChannelCount(), 16);
    EXPECT_EQ(mixer->Name(), "SDL");
    EXPECT_EQ(mixer->Priority(), 1);
}

TEST_F(SoundServiceTest, SamplesAreCachedAndAMissingFileGivesTheSilentSample) {
    SoundSample* sample = mixer->GetSample(shortWav);
    EXPECT_NE(sample, GetSilentSample());
    EXPECT_EQ(mixer->GetSample(shortWav), sample);
    std::string late = dir.File("late.wav");
    EXPECT_EQ(mixer->GetSample(late), GetSilentSample());
    // The file appears only after the first request for it failed, so the next request has to go
    // to the disk again to find it.
    ASSERT_TRUE(WriteTestWav(late, 50));
    EXPECT_NE(mixer->GetSample(late), GetSilentSample()) << "a failed load is not cached";
}

TEST_F(SoundServiceTest, ChainedSampleFollowsWhenTheFirstEnds) {
    SoundSample* first = mixer->GetSample(shortWav);
    SoundSample* next = mixer->GetSample(longWav);
    // With a next sample given, true does not make the first one repeat: it ends and hands over.
    // With nullptr in its place, as in the looping test below, the sample itself goes on.
    first->Play(0, next, true);
    EXPECT_EQ(ChannelOf(first), 0);
    ASSERT_TRUE(RunUntil([&] { return ChannelOf(next) >= 0; })) << "the chained sample never started";
    EXPECT_EQ(ChannelOf(first), -1);
    int ch = ChannelOf(next);
    EXPECT_TRUE(Mix_Playing(ch));
    // A volume of -1 makes Mix_Volume report the setting without changing it.
    EXPECT_EQ(Mix_Volume(ch, -1), MixerSoundService::MixerVolume(100));
}

TEST_F(SoundServiceTest, StoppedSampleClearsItsChainWithOrWithoutFade) {
    for (int fadeMs : {0, 100}) {
        SoundSample* first = mixer->GetSample(longWav);
        SoundSample* next = mixer->GetSample(otherWav);
        first->Play(0, next, false);
        int ch = ChannelOf(first);
        ASSERT_GE(ch, 0);
        first->Stop(fadeMs);
        int expectedOwner = fadeMs == 0 ? -1 : ch;  // a fading channel stays reserved until the fade ends
        EXPECT_EQ(ChannelOf(first), expectedOwner) << "fade " << fadeMs;
        // The 2000 ms limit is half the length of the sample, so the channel can only come free
        // through the stop and not because the sound ran out. The result is not tested here
        // because the checks below cover it.
        RunUntil([&] { return ChannelOf(first) < 0 && !Mix_Playing(ch); }, 2000);
        RunUntil([] { return false; }, 150);  // time for a chain event that must not come
        EXPECT_EQ(ChannelOf(first), -1) << "fade " << fadeMs;
        EXPECT_EQ(ChannelOf(next), -1) << "fade " << fadeMs << ": the chained sample followed";
    }
}

TEST_F(SoundServiceTest, LoopingSampleKeepsPlayingUntilStopped) {
    SoundSample* loop = mixer->GetSample(shortWav);
    loop->Play(0, nullptr, true);
    int ch = ChannelOf(loop);
    ASSERT_GE(ch, 0);
    // A condition that is never true turns RunUntil into a plain wait during which the loop keeps
    // handling events.
    RunUntil([] { return false; }, 300);  // five times its length
    EXPECT_EQ(ChannelOf(loop), ch);
    EXPECT_TRUE(Mix_Playing(ch));
    loop->Stop(100);
    EXPECT_TRUE(RunUntil([&] { return ChannelOf(loop) < 0; }, 2000)) << "the fade never freed the channel";
}

TEST_F(SoundServiceTest, HaltAndFadeOfAllSoundsLeaveChainsInPlace) {
    SoundSample* first = mixer->GetSample(longWav);
    SoundSample* next = mixer->GetSample(otherWav);
    first->Play(0, next, false);
    // Unlike Stop on a sample, halting everything keeps the chain, so the end of the first sample
    // still starts the next one.
    mixer->HaltAllSounds();
    EXPECT_TRUE(RunUntil([&] { return ChannelOf(next) >= 0; })) << "halt dropped the chain";
    // The next sample must be off its channel before the second half, or the wait after the fade
    // would be satisfied at once by this earlier playback.
    next->Stop(0);

    first->Play(0, next, false);
    mixer->FadeOutAllSounds(50);
    EXPECT_TRUE(RunUntil([&] { return ChannelOf(next) >= 0; })) << "fade dropped the chain";
}

TEST_F(SoundServiceTest, SeventeenthSimultaneousEffectIsDroppedWithABang) {
    SoundSample* sample = mixer->GetSample(longWav);
    ::testing::internal::CaptureStdout();
    // Each Play takes a channel of its own even for the same sample, so one sample fills all
    // sixteen. Nothing may be printed yet, because a dropped effect is reported as "!" on standard
    // output.
    for (int i = 0; i < 16; ++i) sample->Play(0, nullptr, false);
    std::string quiet = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(quiet, "");
    for (int ch = 0; ch < 16; ++ch) EXPECT_EQ(mixer->ChannelOwner(ch), sample) << ch;
    ::testing::internal::CaptureStdout();
    sample->Play(0, nullptr, false);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "!");
    mixer->GetSample(shortWav)->Stop(0);  // stopping another sample frees nothing of these
    EXPECT_EQ(mixer->ChannelOwner(15), sample);
}

TEST_F(SoundServiceTest, SoundToggleMutesEffectsOnlyAndComesBackToTheSameVolume) {
    mixer->SetVolume(50);
    // Channel -1 addresses all channels and volume -1 only asks, so this reads the average over
    // the effect channels: 50% of 128 is 64. Music has a separate volume in SDL_mixer.
    EXPECT_EQ(Mix_Volume(-1, -1), 64);
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);
    mixer->ToggleSound();
    EXPECT_EQ(Mix_Volume(-1, -1), 0);
    EXPECT_EQ(Mix_VolumeMusic(-1), 64) << "muting effects leaves the music alone";
    SoundSample* sample = mixer->GetSample(longWav);
    sample->Play(0, nullptr, false);
    EXPECT_EQ(Mix_Volume(ChannelOf(sample), -1), 0) << "a muted effect still plays, silently";
    mixer->ToggleSound();
    EXPECT_EQ(Mix_Volume(-1, -1), 64);
    mixer->ToggleMusic();
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    EXPECT_EQ(Mix_Volume(-1, -1), 64);
    // Each flag starts as the opposite of what is expected. Effects were toggled twice and are
    // audible again, music was toggled once and is still muted.
    bool soundMuted = true, musicMuted = false;
    mixer->Close(soundMuted, musicMuted);
    EXPECT_FALSE(soundMuted);
    EXPECT_TRUE(musicMuted);
    mixer->Close(soundMuted, musicMuted);  // a second close finds nothing to free
    EXPECT_FALSE(mixer->IsOpen());
}

TEST_F(SoundServiceTest, MusicRequestsDuringAFadeKeepOnlyTheLast) {
    std::string a = dir.File("a.wav"), b = dir.File("b.wav"), d = dir.File("d.wav");
    for (const std::string& piece : {a, b, d}) ASSERT_TRUE(WriteTestWav(piece, 3000));
    MusicLog log(*mixer);
    // The loop answers a finished piece through g_sound, so putting the log there records the
    // loop's own request as well as those made by the test.
    g_sound = &log;
    log.PlayMusic(a, true);
    EXPECT_TRUE(Mix_PlayingMusic());
    log.PlayMusic(b, true);
    // The first piece is still fading out, so this request takes the place of the pending one, and
    // b is never heard.
    log.PlayMusic(d, true);
    EXPECT_EQ(mixer->PendingMusic(), d);
    // Three calls come from the test. The fourth is the loop asking for the pending piece once the
    // fade is over, which is why d stands twice in the list below.
    ASSERT_TRUE(RunUntil([&] { return log.calls.size() == 4; }, 3000)) << "the pending piece never started";
    EXPECT_EQ(log.calls, (std::vector<std::string>{a, b, d, d}));
    EXPECT_EQ(mixer->PendingMusic(), "");
    EXPECT_TRUE(mixer->MusicActive());
    EXPECT_TRUE(Mix_PlayingMusic());
    RunUntil([] { return false; }, 700);
    EXPECT_EQ(log.calls.size(), 4u) << "nothing else follows";
    g_sound = mixer;
}

TEST_F(SoundServiceTest, StopMusicFadesWithNothingAfterAndThenMusicStartsAtOnce) {
    std::string a = dir.File("a.wav"), b = dir.File("b.wav");
    ASSERT_TRUE(WriteTestWav(a, 3000));
    ASSERT_TRUE(WriteTestWav(b, 3000));
    mixer->StopMusic();  // nothing plays: nothing happens
    EXPECT_FALSE(mixer->MusicActive());
    mixer->PlayMusic(a, false);
    mixer->PlayMusic(b, false);  // pending ...
    mixer->StopMusic();          // ... and cancelled
    EXPECT_EQ(mixer->PendingMusic(), "");
    // Music counts as active until its fade has ended, so this has to be waited for. The limit is
    // below the 3000 ms length of the piece, so it cannot pass merely because the piece ran out.
    ASSERT_TRUE(RunUntil([&] { return !mixer->MusicActive(); }, 2000));
    RunUntil([] { return false; }, 100);
    EXPECT_FALSE(Mix_PlayingMusic()) << "nothing follows a stop";
    mixer->PlayMusic(b, false);
    EXPECT_TRUE(mixer->MusicActive());
    EXPECT_TRUE(Mix_PlayingMusic());
}

TEST_F(SoundServiceTest, OnceOnlyMusicEndsThroughTheCallback) {
    std::string a = dir.File("a.wav");
    ASSERT_TRUE(WriteTestWav(a, 100));
    mixer->PlayMusic(a, false);
    EXPECT_TRUE(RunUntil([&] { return !mixer->MusicActive(); }, 2000));
    mixer->PlayMusic(a, false);  // frees the finished piece, starts again
    EXPECT_TRUE(mixer->MusicActive());
}

TEST_F(SoundServiceTest, OggVorbisPlaysAsEffectAndAsMusic) {
    std::string ogg = dir.File("tone.ogg");
    if (!MakeTestOgg(ogg, 300)) GTEST_SKIP() << "oggenc is not installed";
    SoundSample* sample = mixer->GetSample(ogg);
    // A load that fails yields the silent sample instead of an error, so comparing with it is how
    // the test learns whether the file was decoded.
    EXPECT_NE(sample, GetSilentSample()) << Mix_GetError();
    sample->Play(0, nullptr, false);
    EXPECT_GE(ChannelOf(sample), 0);
    mixer->PlayMusic(ogg, true);
    EXPECT_TRUE(Mix_PlayingMusic());
}

TEST_F(GameTest, MissingMusicIsFatalAndNamesTheFile) {
    // The child opens the mixer itself: no audio thread may run at the fork.
    FatalOutcome outcome = RunFatal([] {
        SoundService* service = GetMixerSoundService();
        // Status 3 keeps a mixer that would not open apart from the fatal exit expected below.
        if (!service->Open(22050, 16, 2, 1024, false, false)) std::exit(3);
        service->PlayMusic("sound/no-such-piece.ogg", true);
    });
    EXPECT_EQ(outcome.exitStatus, 255);
    EXPECT_EQ(outcome.output, "sound/no-such-piece.ogg failed to load\n\nPress any key to exit\n");
}
