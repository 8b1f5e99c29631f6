// test_fatal_error.cpp -- the program's two ways of giving up: the fatal report and a failed video mode.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/main_loop.h"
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

// The environment of a start with no display at all, or with one that is not there.
struct NoDisplayCase {
    const char* name;
    const char* display;         // DISPLAY, or null for unset
    const char* waylandDisplay;  // WAYLAND_DISPLAY, or null for unset
    const char* reason;          // what the message says after "video mode: "
};

class NoDisplayTest : public ::testing::TestWithParam<NoDisplayCase> {};

// The cases' "{unserved}": a display number no X server serves now. A fixed
// one is not enough: the end-to-end tests start servers on numbers of all sorts.
namespace {
constexpr const char* kUnserved = "{unserved}";

std::string UnservedDisplay() {
    for (int number = 59999; number > 40000; --number) {
        std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        if (access(socket.c_str(), F_OK) != 0) return ":" + std::to_string(number);
    }
    return ":59999";
}

std::string WithUnserved(std::string text, const std::string& display) {
    size_t at = text.find(kUnserved);
    if (at != std::string::npos) text.replace(at, std::strlen(kUnserved), display);
    return text;
}
}  // namespace

TEST_P(NoDisplayTest, AnInvisibleDriverSdlFellBackOnEndsAsAFailedVideoMode) {
    const NoDisplayCase& c = GetParam();
    const std::string unserved = UnservedDisplay();
    const std::string display = c.display ? WithUnserved(c.display, unserved) : "";
    FatalOutcome outcome = RunFatal([&c, &display] {
        unsetenv("SDL_VIDEODRIVER");
        if (c.display) setenv("DISPLAY", display.c_str(), 1); else unsetenv("DISPLAY");
        if (c.waylandDisplay) setenv("WAYLAND_DISPLAY", c.waylandDisplay, 1); else unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE);
        alarm(20);  // running on unseen would be a hang: a kill, which the test reports
        SetupVideo(800, 600, 24);
        char name[32] = "";
        std::printf("a window on driver %s\n", SDL_VideoDriverName(name, sizeof name));
    });
    EXPECT_EQ(outcome.exitStatus, 2) << outcome.output << outcome.errors;
    // Libraries SDL tries on the way may print their own lines before it.
    std::string expected = std::string("Couldn't set 800x600 video mode: ") + WithUnserved(c.reason, unserved) + "\n";
    ASSERT_GE(outcome.errors.size(), expected.size()) << outcome.errors;
    EXPECT_EQ(outcome.errors.substr(outcome.errors.size() - expected.size()), expected) << outcome.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Environments, NoDisplayTest,
    ::testing::Values(
        NoDisplayCase{"NothingSet", nullptr, nullptr,
                      "there is no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
        NoDisplayCase{"EmptyDisplay", "", nullptr,
                      "there is no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
        NoDisplayCase{"DisplayNotThere", kUnserved, nullptr, "the display DISPLAY={unserved} could not be opened"},
        NoDisplayCase{"NeitherThere", kUnserved, "wayland-nowhere",
                      "the display DISPLAY={unserved} and WAYLAND_DISPLAY=wayland-nowhere could not be opened"}),
    [](const ::testing::TestParamInfo<NoDisplayCase>& info) { return std::string(info.param.name); });

TEST(NoDisplay, ADriverNamedInTheEnvironmentIsObeyed) {
    for (const char* driver : {"dummy", "offscreen"}) {
        FatalOutcome outcome = RunFatal([driver] {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            setenv("SDL_VIDEODRIVER", driver, 1);
            SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE);
            SetupVideo(800, 600, 24);
            std::printf("%dx%d\n", g_screen->w, g_screen->h);
            std::fflush(stdout);
            _exit(0);
        });
        EXPECT_EQ(outcome.exitStatus, 0) << driver << ": " << outcome.errors;
        EXPECT_EQ(outcome.output, "800x600\n") << driver;
    }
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

// The harness's fresh runs: a body run by name starts from a program's start,
// not from a copy of this process, and its files stay for the test.
namespace {
int g_setByTheTest = 0;

void ReportAndWrite(const std::string& folder) {
    std::printf("set=%d\n", g_setByTheTest);
    WriteWholeFile(folder + "/written", "kept");
    std::exit(7);
}
[[maybe_unused]] const bool kReportRegistered = RegisterFreshBody("report", &ReportAndWrite);
}  // namespace

TEST(FreshProgram, RunsANamedBodyWhenAsked) {
    RunFreshBodyIfAsked();  // the fresh run's way in: never returns there
    g_setByTheTest = 1;
    TempDir dir;
    FatalOutcome fresh = RunFreshProgram("report", dir.Path());
    EXPECT_EQ(fresh.exitStatus, 7) << fresh.output << fresh.errors;
    EXPECT_EQ(fresh.output, "set=0\n");
    EXPECT_EQ(ReadWholeFile(dir.File("written")), "kept");
    FatalOutcome fatal = RunFatal([] { std::printf("set=%d\n", g_setByTheTest); });
    EXPECT_EQ(fatal.exitStatus, 0);
    EXPECT_EQ(fatal.output, "set=1\n") << "the test ran again up to the call, as the body expects";
}
