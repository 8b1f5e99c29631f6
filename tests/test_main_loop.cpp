// test_main_loop.cpp -- the frame loop: global keys, Alt tracking, the mouse buttons, user events.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/mode_switch.h"
#include "audio/sound_service.h"
#include "tests/support/game_test.h"

using Log = std::vector<std::string>;

// Runs the real frame loop against a ScriptedMode, which writes a line into log for each call it
// gets. Tests queue keys, mouse events, signals or user events, let RunFrames work through them,
// and then compare log with the lines expected in order. The sound fake keeps its own record for
// volume, samples and music. Derived fixtures add parameters or put signal handlers back; a test
// that looks at one step alone clears log just before it.
class MainLoopTest : public GameTest {
protected:
    // Must stay declared before mode: members are built in declaration order, and mode is handed
    // log when it is built.
    Log log;
    ScriptedMode mode{"M", log};

    void SetUp() override {
        GameTest::SetUp();
        // The first frame is run here and both records are emptied, so a test sees nothing of the
        // mode's start.
        StartMode(&mode);
        RunFrames(1);
        log.clear();
        sound.Clear();
    }

    // The log without the per-frame Update and Idle lines.
    Log Calls() const {
        Log kept;
        for (const std::string& line : log) {
            // rfind with position 0 can match at the start only, so this is a prefix test. "M Idle
            // 120,340" goes whatever its coordinates, while lines of a second mode, such as "O
            // Update", stay.
            if (line.rfind("M Update", 0) != 0 && line.rfind("M Idle", 0) != 0) kept.push_back(line);
        }
        return kept;
    }
    // Counts whole-line matches over the unfiltered log, so coordinates and deltas must be given
    // exactly.
    int CountCalls(const std::string& line) const { return static_cast<int>(std::count(log.begin(), log.end(), line)); }
    // Builds the line ScriptedMode writes for a key. SDLK_TAB has the value 9, so Key("KeyUp",
    // SDLK_TAB) gives "M KeyUp 9".
    std::string Key(const char* handler, SDLKey key) const {
        return std::string("M ") + handler + " " + std::to_string(key);
    }
};

// ---- volume keys -----------------------------------------------------------

struct VolumeCase {
    // May lie above 100: the loop takes what it is given and limits it when a key steps it.
    int start;
    SDLKey key;
    // Serves both as the number of taps and as the number of volume reports the sound service must
    // get.
    int presses;
    int expected;
};

class VolumeKeyTest : public MainLoopTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(VolumeKeyTest, StepsByTenWithinZeroToHundredAndNeverReachTheMode) {
    const VolumeCase& c = GetParam();
    // Set straight in the loop, so the sound service first hears of a volume through the key
    // presses.
    loop.volume = c.start;
    for (int i = 0; i < c.presses; ++i) TapKey(c.key);
    RunFrames(1);
    EXPECT_EQ(loop.volume, c.expected);
    EXPECT_EQ(sound.volume, c.expected);
    // Presses that change nothing are reported as well: 90 reaches 0 after nine steps down, yet
    // ten presses must leave ten lines.
    EXPECT_EQ(sound.CountPrefix("volume "), c.presses);
    // Neither the press nor the release of a volume key may show up in the mode's log.
    EXPECT_TRUE(Calls().empty()) << ::testing::PrintToString(Calls());
}

// The limit applies after the step, not before it: 150 down gives 140, still above 100, while 150
// up gives 160 and is cut to 100. Equals counts as plus, which needs no Shift.
INSTANTIATE_TEST_SUITE_P(Keys, VolumeKeyTest,
                         ::testing::Values(VolumeCase{150, SDLK_MINUS, 1, 140},  // settings may hold any number
                                           VolumeCase{150, SDLK_PLUS, 1, 100},
                                           VolumeCase{90, SDLK_MINUS, 10, 0},
                                           VolumeCase{90, SDLK_EQUALS, 1, 100},
                                           VolumeCase{0, SDLK_MINUS, 1, 0}));

TEST_F(MainLoopTest, AScreenTakingTypingGetsTheVolumeKeysAsCharacters) {
    mode.takesTyping = true;
    const SDLKey keys[] = {SDLK_MINUS, SDLK_PLUS, SDLK_EQUALS};
    for (SDLKey key : keys) TapKey(key);
    RunFrames(1);
    // 90 is the volume the loop starts with here; the single minus further down takes it to 80.
    EXPECT_EQ(loop.volume, 90);
    EXPECT_EQ(sound.CountPrefix("volume "), 0);
    Log expected;
    // Each tap gives a press and then a release, so the expected lines come in pairs, key by key.
    for (SDLKey key : keys) {
        expected.push_back(Key("KeyDown", key));
        expected.push_back(Key("KeyUp", key));
    }
    EXPECT_EQ(Calls(), expected);

    // Once the field is gone the keys are the loop's again.
    mode.takesTyping = false;
    // Without this the six lines from the typing part would still be in the log and the check for
    // no calls would fail.
    log.clear();
    TapKey(SDLK_MINUS);
    RunFrames(1);
    EXPECT_EQ(loop.volume, 80);
    EXPECT_TRUE(Calls().empty()) << ::testing::PrintToString(Calls());
}

// ---- full-screen toggle and Alt --------------------------------------------

TEST_F(MainLoopTest, TabTogglesFullScreenStoresItAndRedraws) {
    TapKey(SDLK_TAB);
    RunFrames(1);
    EXPECT_TRUE(g_fullscreen);
    // Neither stored value is -1, so a read that leaves the variable alone cannot pass for a 0 or
    // a 1.
    int stored = -1;
    EXPECT_TRUE(settings.TryGetInt("settings", "fullscreen", stored));
    EXPECT_EQ(stored, 1);
    // The press is the loop's; the release still goes to the mode.
    EXPECT_EQ(Calls(), (Log{"M Redraw", Key("KeyUp", SDLK_TAB)}));
    // Changing the video mode can replace the screen surface, so the global is looked at afresh
    // after the toggle.
    ASSERT_NE(g_screen, nullptr);
    EXPECT_EQ(g_screen->w, 800);
    EXPECT_EQ(g_screen->h, 600);

    TapKey(SDLK_TAB);
    RunFrames(1);
    EXPECT_FALSE(g_fullscreen);
    // Going back to a window must write a 0; the entry has to exist still, not merely stop being
    // 1.
    EXPECT_TRUE(settings.TryGetInt("settings", "fullscreen", stored));
    EXPECT_EQ(stored, 0);
}

TEST_F(MainLoopTest, AltTabIsAnOrdinaryKey) {
    // All four key events of this test are handled in one frame, at whose end Alt is up again. Alt
    // must therefore be tracked event by event; its state at the end of the frame would turn this
    // Tab into a toggle.
    PressKey(SDLK_LALT);
    TapKey(SDLK_TAB);
    ReleaseKey(SDLK_LALT);
    RunFrames(1);
    EXPECT_FALSE(g_fullscreen);
    // Alt itself reaches KeyDown but its release is the loop's.
    EXPECT_EQ(Calls(), (Log{Key("KeyDown", SDLK_LALT), Key("KeyDown", SDLK_TAB), Key("KeyUp", SDLK_TAB)}));
}

TEST_F(MainLoopTest, AltEnterAndAltKeypadEnterToggleAndTheirReleasesAreDropped) {
    const SDLKey alts[] = {SDLK_LALT, SDLK_RALT};
    const SDLKey enters[] = {SDLK_RETURN, SDLK_KP_ENTER};
    // Follows the screen through all four pairs: each starts from the state the last one left, so
    // it goes true, false, true, false.
    bool expected = false;
    for (SDLKey alt : alts) {
        for (SDLKey enter : enters) {
            log.clear();
            PressKey(alt);
            TapKey(enter);
            ReleaseKey(alt);
            RunFrames(1);
            expected = !expected;
            EXPECT_EQ(g_fullscreen, expected) << alt << " + " << enter;
            // Three events are swallowed here: the press of Enter, its release and the release of
            // Alt. The mode sees Alt go down and is then told to redraw.
            EXPECT_EQ(Calls(), (Log{Key("KeyDown", alt), "M Redraw"})) << alt << " + " << enter;
        }
    }
}

TEST_F(MainLoopTest, EnterWithoutAltReachesTheMode) {
    TapKey(SDLK_RETURN);
    RunFrames(1);
    EXPECT_FALSE(g_fullscreen);
    EXPECT_EQ(Calls(), (Log{Key("KeyDown", SDLK_RETURN), Key("KeyUp", SDLK_RETURN)}));
}

// Alt is known to the loop through its events alone. A lost release therefore leaves it held,
// which turns Enter into a toggle and takes the toggle away from Tab.
TEST_F(MainLoopTest, LostAltReleaseKeepsAltHeldUntilThatAltGoesUp) {
    PressKey(SDLK_LALT);  // its release never arrives (focus went elsewhere)
    TapKey(SDLK_TAB);
    TapKey(SDLK_RETURN);
    RunFrames(1);
    EXPECT_TRUE(g_fullscreen) << "Enter toggles while Alt is still believed held";
    EXPECT_EQ(CountCalls(Key("KeyDown", SDLK_TAB)), 1) << "Tab does not toggle";

    // The press finds Alt held already; it is the release that clears it. The following Tab then
    // toggles the screen back from full.
    TapKey(SDLK_LALT);
    TapKey(SDLK_TAB);
    RunFrames(1);
    EXPECT_FALSE(g_fullscreen) << "after a full Alt press and release Tab toggles again";
}

// The two Alt keys have a flag each. Tapping the right one clears rightAlt only, so the Tab that
// follows still counts as Alt+Tab and does not toggle.
TEST_F(MainLoopTest, RightAltReleaseDoesNotClearLeftAlt) {
    PressKey(SDLK_LALT);
    TapKey(SDLK_RALT);
    TapKey(SDLK_TAB);
    RunFrames(1);
    EXPECT_FALSE(g_fullscreen);
    EXPECT_TRUE(loop.leftAlt);
    EXPECT_FALSE(loop.rightAlt);
}

// A mode can get a KeyUp for which it never had a KeyDown, so releases must not be taken as proof
// of an earlier press.
TEST_F(MainLoopTest, LockAndSystemKeysAreDroppedGoingDownButTheirReleasesArrive) {
    const SDLKey dropped[] = {SDLK_SYSREQ, SDLK_NUMLOCK, SDLK_CAPSLOCK, SDLK_MENU};
    for (SDLKey key : dropped) {
        log.clear();
        TapKey(key);
        RunFrames(1);
        EXPECT_EQ(Calls(), (Log{Key("KeyUp", key)})) << key;
    }
}

TEST_F(MainLoopTest, OrdinaryKeysReachTheModeWithTheLastMousePosition) {
    MoveMouse(120, 340);
    RunFrames(1);
    log.clear();
    TapKey(SDLK_LEFT);
    RunFrames(1);
    EXPECT_EQ(Calls(), (Log{Key("KeyDown", SDLK_LEFT), Key("KeyUp", SDLK_LEFT)}));
    // Idle closes the frame, which makes it the last line, and it still carries the position from
    // the motion a frame earlier.
    EXPECT_EQ(log.back(), "M Idle 120,340");
}

// ---- mouse -----------------------------------------------------------------

TEST_F(MainLoopTest, MotionWithoutButtonsCallsMouseMove) {
    // Two motions in one frame are both passed on, in order; they are not merged into the last
    // position.
    MoveMouse(10, 20);
    MoveMouse(30, 40);
    RunFrames(1);
    EXPECT_EQ(Calls(), (Log{"M MouseMove 10,20", "M MouseMove 30,40"}));
}

TEST_F(MainLoopTest, LeftPressHoldAndReleaseBecomeDownDragUp) {
    MoveMouse(100, 100);
    MouseButton(SDL_BUTTON_LEFT, true);
    RunFrames(1);
    RunFrames(2);  // resting: drags with zero deltas every frame
    // With the left button held the motion becomes a drag instead of a MouseMove. Its deltas are
    // measured from the last position: 110 - 100 = 10 and 95 - 100 = -5.
    MoveMouse(110, 95);
    RunFrames(1);
    MouseButton(SDL_BUTTON_LEFT, false);
    // The second frame shows that drags stop once LeftUp has been sent.
    RunFrames(2);
    EXPECT_EQ(Calls(), (Log{"M MouseMove 100,100", "M LeftDown 100,100", "M LeftDrag 100,100 0,0",
                            "M LeftDrag 100,100 0,0", "M LeftDrag 110,95 10,-5", "M LeftUp 110,95"}));
}

TEST_F(MainLoopTest, MiddleOrLeftButtonHeldSuppressesMouseMoveButRightDoesNot) {
    MouseButton(SDL_BUTTON_MIDDLE, true);
    MoveMouse(5, 5);
    RunFrames(1);
    EXPECT_EQ(CountCalls("M MouseMove 5,5"), 0);
    MouseButton(SDL_BUTTON_MIDDLE, false);
    MouseButton(SDL_BUTTON_RIGHT, true);
    // The press was queued before this motion, yet RightDown is expected at 6,6: buttons are
    // reported with the frame's last mouse position, not with the one at the press.
    MoveMouse(6, 6);
    RunFrames(1);
    EXPECT_EQ(CountCalls("M MouseMove 6,6"), 1);
    EXPECT_EQ(CountCalls("M RightDown 6,6"), 1);
}

// A press and its release that reach the loop between two frames, as a quick
// click on a slow frame does, leave the button as it was: the events, not the
// state, tell that it was clicked.
struct QuickClickCase {
    // Becomes the last part of the test's name, so it may hold letters and digits only and must
    // differ between cases.
    const char* name;
    int button;
    bool heldBefore;  // the button is held across the frame; else up before and after
    Log calls;        // in the frame of the quick press and release
};

class QuickClickTest : public MainLoopTest, public ::testing::WithParamInterface<QuickClickCase> {};

TEST_P(QuickClickTest, APressAndItsReleaseInOneFrameAreAClick) {
    const QuickClickCase& c = GetParam();
    MoveMouse(40, 50);
    // Pressed a frame early, so its Down is already logged and cleared when the quick pair
    // arrives.
    if (c.heldBefore) MouseButton(c.button, true);
    RunFrames(1);
    log.clear();
    // The events must fit the state they start from: a held button can only go up and then down, a
    // free one down and then up. Either way the state at the end equals that at the start.
    if (c.heldBefore) {
        MouseButton(c.button, false);
        MouseButton(c.button, true);
    } else {
        MouseButton(c.button, true);
        MouseButton(c.button, false);
    }
    RunFrames(1);
    // The whole list is compared, so a drag in the same frame as the quick pair would fail too.
    EXPECT_EQ(Calls(), c.calls);
    log.clear();
    RunFrames(1);  // nothing is left over for the next frame
    // A button that was pressed again is down now, so an ordinary resting drag with zero deltas is
    // due; a released one must leave the frame empty.
    EXPECT_EQ(Calls(), c.heldBefore ? (Log{c.button == SDL_BUTTON_LEFT ? "M LeftDrag 40,50 0,0" : "M RightDrag 40,50 0,0"})
                                    : Log{});
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, QuickClickTest,
    ::testing::Values(QuickClickCase{"LeftClick", SDL_BUTTON_LEFT, false, {"M LeftDown 40,50", "M LeftUp 40,50"}},
                      QuickClickCase{"RightClick", SDL_BUTTON_RIGHT, false, {"M RightDown 40,50", "M RightUp 40,50"}},
                      QuickClickCase{"LeftLetGoAndPressedAgain", SDL_BUTTON_LEFT, true,
                                     {"M LeftUp 40,50", "M LeftDown 40,50"}},
                      QuickClickCase{"RightLetGoAndPressedAgain", SDL_BUTTON_RIGHT, true,
                                     {"M RightUp 40,50", "M RightDown 40,50"}}),
    [](const ::testing::TestParamInfo<QuickClickCase>& info) { return std::string(info.param.name); });

TEST_F(MainLoopTest, AQuickClickWhoseDownSwitchesModesEndsInTheNewMode) {
    // Writes into the same log under the letter O, which shows which of the two modes got each
    // call.
    ScriptedMode other{"O", log};
    mode.nextOnMouse = &other;
    MouseButton(SDL_BUTTON_LEFT, true);
    MouseButton(SDL_BUTTON_LEFT, false);
    RunFrames(1);
    EXPECT_EQ(CountCalls("M LeftDown 0,0"), 1);
    // The release goes to whichever mode is current when it is handled, so a mode may get LeftUp
    // without having had LeftDown.
    EXPECT_EQ(CountCalls("O LeftUp 0,0"), 1);
    EXPECT_EQ(CountCalls("M LeftUp 0,0"), 0);
}

TEST_F(MainLoopTest, LeftIsHandledBeforeRightInTheSameFrame) {
    // Right is pressed first on purpose: the order of the calls is fixed by button, not by which
    // event came first.
    MouseButton(SDL_BUTTON_RIGHT, true);
    MouseButton(SDL_BUTTON_LEFT, true);
    RunFrames(1);
    EXPECT_EQ(Calls(), (Log{"M LeftDown 0,0", "M RightDown 0,0"}));
}

TEST_F(MainLoopTest, LeftDownThatEndsTheProgramSkipsTheRightButton) {
    ScriptedMode other{"O", log};
    mode.nextOnMouse = nullptr;
    MouseButton(SDL_BUTTON_RIGHT, true);
    MouseButton(SDL_BUTTON_LEFT, true);
    mode.nextOnMouse = &other;  // LeftDown switches; RightDown goes to the new mode
    // Both presses have been waiting in the queue until now, so the switch set just above is in
    // force when LeftDown runs.
    RunFrames(1);
    EXPECT_EQ(CountCalls("M LeftDown 0,0"), 1);
    EXPECT_EQ(CountCalls("O RightDown 0,0"), 1);
    EXPECT_EQ(CountCalls("M RightDown 0,0"), 0);
}

// ---- signals that end the game ---------------------------------------------

class StopSignalTest : public MainLoopTest, public ::testing::WithParamInterface<int> {
protected:
    void TearDown() override {
        // Signal handlers belong to the whole process. Unless the defaults come back, later tests
        // would run with the loop's handlers and Ctrl+C would no longer stop the test program.
        for (int signal : {SIGHUP, SIGINT, SIGTERM}) std::signal(signal, SIG_DFL);
        MainLoopTest::TearDown();
    }
};

// The shutdown that follows the loop saves the settings: a hang-up or Ctrl+C
// must reach it as closing the window does, not kill the process.
TEST_P(StopSignalTest, EndsTheLoopAfterTheFrameWithoutTheModesLeave) {
    // Has to come before the raise: the default action of these three signals is to end the
    // process, and the test with it.
    EndOnStopSignals();
    ASSERT_TRUE(RunFrames(1));
    // raise returns after the handler has run, so the request to stop is already noted when the
    // next frame starts.
    std::raise(GetParam());
    EXPECT_FALSE(RunFrames(1));
    EXPECT_EQ(CountCalls("M Leave"), 0);
}

// sigabbrev_np, a glibc function, gives the name without its prefix, such as "HUP", which is valid
// in a test name.
INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest, ::testing::Values(SIGHUP, SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

// ---- sound user events -----------------------------------------------------

TEST_F(MainLoopTest, ChainEventPlaysTheNextSampleOnTheMainThread) {
    SoundSample* next = sound.GetSample("sound/sndDrillMid.ogg");
    // The first pointer is the sample and the second is a flag: non-null loops it, null plays it
    // once. An event without a sample plays nothing, so three events leave two lines.
    PushUserEvent(UserEventChainSample, next, reinterpret_cast<void*>(1));
    PushUserEvent(UserEventChainSample, nullptr, reinterpret_cast<void*>(1));
    PushUserEvent(UserEventChainSample, next, nullptr);
    RunFrames(1);
    EXPECT_EQ(sound.Log(), (Log{"play sound/sndDrillMid.ogg loop", "play sound/sndDrillMid.ogg"}));
}

TEST_F(MainLoopTest, NextMusicEventStartsThePendingPieceUnlessItsNameIsEmpty) {
    // The event carries a bare pointer that is read when the loop gets to it, so the text must
    // still exist then. The arrays are writable because the event's data pointers are not const.
    static char pending[] = "sound/sndScene3.ogg";
    static char none[] = "";
    // The loop flag is set here too, so it must be the empty name alone that keeps the music from
    // starting.
    PushUserEvent(UserEventNextMusic, none, reinterpret_cast<void*>(1));
    PushUserEvent(UserEventNextMusic, pending, reinterpret_cast<void*>(1));
    PushUserEvent(UserEventNextMusic, pending, nullptr);
    PushUserEvent(7, pending, nullptr);  // unknown codes are ignored
    RunFrames(1);
    EXPECT_EQ(sound.Log(), (Log{"music sound/sndScene3.ogg loop", "music sound/sndScene3.ogg"}));
}

TEST_F(MainLoopTest, IdleComesOncePerFrameAfterInput) {
    TapKey(SDLK_a);
    RunFrames(2);
    // Compares the unfiltered log, since the places of Update and Idle around the key are the
    // point here.
    EXPECT_EQ(log, (Log{"M Update", Key("KeyDown", SDLK_a), Key("KeyUp", SDLK_a), "M Idle 0,0", "M Update",
                        "M Idle 0,0"}));
}

// ---- the order of input and update -----------------------------------------

namespace {
// The frame limit's clock stands still and its sleep presses a key, as a player
// would while the loop sleeps; the second sleep closes the window.
int g_sleepsSoFar = 0;
// A constant time means no frame ever seems to take any, so the limiter has a reason to sleep each
// time.
std::uint64_t StillClock() { return 1000000; }
void SleepWhilePlaying(Uint32) {
    SDL_Event event{};
    // The first sleep pushes the key and any later one the quit event, so Run is sure to end.
    if (++g_sleepsSoFar == 1) {
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = SDLK_RIGHT;
    } else {
        event.type = SDL_QUIT;
    }
    // SDL copies the event into its queue, so a local variable will do.
    SDL_PushEvent(&event);
}
}  // namespace

TEST_F(MainLoopTest, WithAFrameLimitAKeyPressedDuringTheSleepReachesTheVeryNextUpdate) {
    // The counter is global and keeps its value when the test is repeated in one process; left at
    // 2, the first sleep would close the window and no key would come.
    g_sleepsSoFar = 0;
    loop.limiter.SetLimit(60);
    loop.limiter.SetClockForTest(StillClock, SleepWhilePlaying);
    // Returns once the quit event is handled. The key lands before the second Update, and after
    // the second Idle the window closes with no further call to the mode.
    loop.Run();
    EXPECT_EQ(log, (Log{"M Update", "M Idle 0,0", Key("KeyDown", SDLK_RIGHT), "M Update", "M Idle 0,0"}));
}

TEST_F(MainLoopTest, WithoutAFrameLimitEachFrameUpdatesBeforeItsInput) {
    PressKey(SDLK_RIGHT);
    RunFrames(1);
    // The key comes after this frame's Update, so here the next frame's Update is the first that
    // can act on it.
    EXPECT_EQ(log, (Log{"M Update", Key("KeyDown", SDLK_RIGHT), "M Idle 0,0"}));
}
