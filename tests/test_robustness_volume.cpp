// test_robustness_volume.cpp -- volumes from a hand-edited settings file at the ends of int.
//
// "volume" is passed on as read, so it may be any int; the volume keys and the
// mixer must work from there without overflowing (the sanitizer build turns an
// overflow into a failure).
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "audio/mixer_sound_service.h"
#include "tests/support/game_test.h"

namespace {
struct ExtremeVolume {
    int start;
    SDLKey key;
    int expected;
};

class ExtremeVolumeKeyTest : public GameTest, public ::testing::WithParamInterface<ExtremeVolume> {
protected:
    std::vector<std::string> log;
    ScriptedMode mode{"M", log};
};

TEST_P(ExtremeVolumeKeyTest, StepsWithoutOverflow) {
    const ExtremeVolume& c = GetParam();
    StartMode(&mode);
    RunFrames(1);
    loop.volume = c.start;
    TapKey(c.key);
    RunFrames(1);
    EXPECT_EQ(loop.volume, c.expected);
    EXPECT_EQ(sound.volume, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    IntEnds, ExtremeVolumeKeyTest,
    ::testing::Values(ExtremeVolume{INT_MIN, SDLK_MINUS, 0}, ExtremeVolume{INT_MIN, SDLK_PLUS, INT_MIN + 10},
                      ExtremeVolume{INT_MAX, SDLK_PLUS, 100}, ExtremeVolume{INT_MAX, SDLK_MINUS, INT_MAX - 10},
                      ExtremeVolume{INT_MAX, SDLK_EQUALS, 100}, ExtremeVolume{-5, SDLK_PLUS, 5},
                      ExtremeVolume{95, SDLK_PLUS, 100}, ExtremeVolume{5, SDLK_MINUS, 0}));

TEST(ExtremeMixerVolume, StaysInsideTheMixersRange) {
    struct Case {
        int percent;
        int mixer;
    };
    const Case cases[] = {{INT_MIN, 0}, {-1, 0}, {0, 0}, {50, 64}, {90, 115}, {100, 128},
                          {150, 128}, {16777216, 128}, {INT_MAX, 128}};
    for (const Case& c : cases) {
        EXPECT_EQ(MixerSoundService::MixerVolume(c.percent), c.mixer) << c.percent;
    }
}

// The real mixer on the dummy driver, set to volumes a settings file may hold.
TEST_F(MixerTest, ExtremeVolumesReachTheMixerClamped) {
    const int cases[] = {INT_MAX, INT_MIN, -7, 16777217};
    for (int percent : cases) {
        mixer->SetVolume(percent);
        EXPECT_EQ(Mix_VolumeMusic(-1), percent > 0 ? MIX_MAX_VOLUME : 0) << percent;
    }
}
}  // namespace
