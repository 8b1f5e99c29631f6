// test_splash.cpp -- the splash screen: what it draws, the sound preload, and the way to the menu.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "app/mode_switch.h"
#include "app/screens/menu_mode.h"
#include "app/screens/splash_mode.h"
#include "app/startup.h"
#include "core/extra_texts.h"
#include "core/text_table.h"
#include "gfx/font.h"
#include "tests/support/game_test.h"

namespace {
// Remembers every sample asked for, which the recorder does not log.
class PreloadRecorder : public RecordingSoundService {
public:
    SoundSample* GetSample(const std::string& fileName) override {
        requested.push_back(fileName);
        return RecordingSoundService::GetSample(fileName);
    }
    std::vector<std::string> requested;
};
}  // namespace

class SplashTest : public GameTest {
protected:
    PreloadRecorder preload;
    SplashMode* splash = nullptr;

    void SetUp() override {
        GameTest::SetUp();
        g_sound = &preload;
        g_titleMusicOn = true;
        splash = GetSplashMode();
        StartMode(splash);
    }
    void TearDown() override {
        g_sound = &sound;
        GameTest::TearDown();
    }
};

TEST_F(SplashTest, TheFirstFrameLoadsTheEffectsOfPlayOnceAndThenPrompts) {
    EXPECT_FALSE(splash->Loaded());
    RunFrames(1);
    EXPECT_TRUE(splash->Loaded());
    ASSERT_EQ(preload.requested.size(), 24u);
    EXPECT_EQ(preload.requested.front(), "sound/sndEatBonus.ogg");
    EXPECT_EQ(preload.requested[5], "sound/sndEatAnt3.wav");
    EXPECT_EQ(preload.requested.back(), "sound/sndBonusPause.ogg");
    RunFrames(5);
    EXPECT_EQ(preload.requested.size(), 24u);  // later frames load nothing
    EXPECT_EQ(g_mode, splash);

    // The prompt stands at the bottom, centred.
    int w, h;
    MeasureText(GetText(24), &w, &h);
    EXPECT_GT(CountPixels((800 - w) / 2, 591 - h, w, h, 0xFFFFFF), 0);
}

// A run whose settings cannot be saved says so in one line between the logos
// and the prompt; a run that can save leaves that band as the picture has it.
TEST_F(SplashTest, TheWarningThatNothingWillBeSavedStandsAboveThePromptOnlyWhenAsked) {
    int w, h;
    MeasureText(GetExtraText(ExtraUnsaved), &w, &h);
    ASSERT_LE(w, 780) << "the warning must fit on one line";
    int promptW, promptH;
    MeasureText(GetText(24), &promptW, &promptH);
    const int bandTop = 512, bandBottom = 591 - promptH;  // under the logos, above the prompt
    RunFrames(1);
    int plain = CountPixels(0, bandTop, 800, bandBottom - bandTop, 0xFFFFFF);
    splash->WarnUnsaved();
    splash->Redraw(g_screen);
    int warned = CountPixels(0, bandTop, 800, bandBottom - bandTop, 0xFFFFFF);
    EXPECT_GT(warned, plain + 200);
    EXPECT_GT(CountPixels((800 - w) / 2, bandTop, w, bandBottom - bandTop, 0xFFFFFF), 200);
}

TEST_F(SplashTest, AKeyPressedWhileLoadingGoesToTheMenuAsSoonAsLoadingEnds) {
    // Queued before the first frame, the key waits for the load to finish.
    TapKey(SDLK_a);
    RunFrames(1);
    EXPECT_EQ(g_mode, GetMenuMode());
}

TEST_F(SplashTest, KeysBeforeLoadingAndMouseClicksDoNothing) {
    EXPECT_EQ(splash->KeyDown(g_screen, SDLK_RETURN, 0, 0), splash);
    RunFrames(1);
    MoveMouse(400, 300);
    MouseButton(SDL_BUTTON_LEFT, true);
    RunFrames(1);
    MouseButton(SDL_BUTTON_LEFT, false);
    RunFrames(1);
    EXPECT_EQ(g_mode, splash);
    TapKey(SDLK_SPACE);
    RunFrames(1);
    EXPECT_EQ(g_mode, GetMenuMode());
}

TEST_F(SplashTest, AFullScreenToggleDrawsTheWholeSplashAgain) {
    RunFrames(1);
    int w, h;
    MeasureText(GetText(24), &w, &h);
    const int promptPixels = CountPixels((800 - w) / 2, 591 - h, w, h, 0xFFFFFF);
    ASSERT_GT(promptPixels, 0);

    // A new video surface starts black; the toggle's Redraw must repaint it.
    FillScreen(0x000000);
    TapKey(SDLK_TAB);
    RunFrames(1);
    EXPECT_EQ(CountPixels((800 - w) / 2, 591 - h, w, h, 0xFFFFFF), promptPixels);
    EXPECT_NE(Pixel(400, 20), 0x000000u);  // the background is back too
    EXPECT_EQ(g_mode, splash);
}

struct MissingPicture {
    const char* missing;
    std::vector<const char*> present;
};

class SplashMissingTest : public GameTest, public ::testing::WithParamInterface<MissingPicture> {};

TEST_P(SplashMissingTest, AMissingSplashPictureIsFatalAndNamesTheFile) {
    const MissingPicture& c = GetParam();
    TempDir dir;
    for (const char* name : c.present) {
        ASSERT_TRUE(WriteWholeFile(dir.File(name), ReadWholeFile(name)));
    }
    FatalOutcome outcome = RunFatal([&] {
        if (chdir(dir.Path().c_str()) != 0) return;
        GetSplashMode()->Update(g_screen, 0);
    });
    EXPECT_EQ(outcome.exitStatus, 255);
    EXPECT_NE(outcome.output.find(std::string("Couldn't load '") + c.missing + "'"), std::string::npos)
        << outcome.output;
}

INSTANTIATE_TEST_SUITE_P(Pictures, SplashMissingTest,
                         ::testing::Values(MissingPicture{"splash.png", {"menuback.png"}},
                                           MissingPicture{"sdl.png", {"menuback.png", "splash.png", "arial18b.png"}}));
