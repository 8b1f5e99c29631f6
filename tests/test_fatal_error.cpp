// test_fatal_error.cpp -- the program's two ways of giving up: the fatal report and a failed video mode.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "core/fatal_error.h"
#include "tests/support/game_test.h"

TEST(FatalError, PrintsTheMessageAndThePromptThenExitsWith255) {
    FatalOutcome outcome = RunFatal([] { FatalError("Couldn't load '%s'\n", "menuback.png"); });
    EXPECT_EQ(outcome.exitStatus, 255);
    EXPECT_EQ(outcome.output, "Couldn't load 'menuback.png'\n\nPress any key to exit\n");
}

TEST(FatalError, NeverWaitsWhenStandardInputIsNotATerminal) {
    FatalOutcome outcome = RunFatal([] {
        // A pipe nobody will ever write to: reading it would block for good.
        int fds[2];
        if (pipe(fds) != 0) _exit(3);
        dup2(fds[0], STDIN_FILENO);
        alarm(5);  // a hang turns into a kill, which the test reports
        FatalError("stuck? %d", 1);
    });
    EXPECT_EQ(outcome.exitStatus, 255) << "killed: the report waited for a key";
    EXPECT_EQ(outcome.output, "stuck? 1\nPress any key to exit\n");
}

TEST_F(GameTest, VideoModeThatCannotBeSetExitsWithTwoAndSaysWhy) {
    FatalOutcome outcome = RunFatal([] {
        // No video driver to be had.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
        SetupVideo(800, 600, 24);
    });
    EXPECT_EQ(outcome.exitStatus, 2);
    EXPECT_EQ(outcome.errors.rfind("Couldn't set 800x600 video mode: ", 0), 0u) << outcome.errors;
    EXPECT_EQ(outcome.output, "");
}

TEST_F(GameTest, VideoModeIsTheWindowWithItsCaption) {
    ASSERT_NE(g_screen, nullptr);
    EXPECT_EQ(g_screen->w, 800);
    EXPECT_EQ(g_screen->h, 600);
    EXPECT_EQ(g_screen->format->BitsPerPixel, 24);
    EXPECT_EQ(g_screen, SDL_GetVideoSurface());
    char* title = nullptr;
    char* icon = nullptr;
    SDL_WM_GetCaption(&title, &icon);
    EXPECT_STREQ(title, "Snufflewick");
    EXPECT_STREQ(icon, "snufflewick");
}
