// test_gamepad.cpp -- the pad: real SDL joystick events through the real loop become keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/gamepad.h"
#include "app/screens/menu_mode.h"
#include "app/screens/menu_tables.h"
#include "app/startup.h"
#include "playfield/playfield_graphics.h"
#include "rules/game_mode.h"
#include "rules/play_state.h"
#include "tests/support/game_test.h"

namespace {
using Log = std::vector<std::string>;

// One joystick event, as the pad's driver would queue it.
struct PadEvent {
    // A brace list fills kind, number and value in this order. A fourth number is needed only for
    // an event from another pad, since pad falls back to 0.
    enum Kind { Hat, Axis, Press, Release } kind;
    int number;  // hat, axis or button number
    int value;   // hat bits or axis position
    int pad = 0;
};

// Only queues the event: nothing reacts until a frame runs the loop. The rest of the union stays
// zero. The assertion returns from this helper alone, so after a failed push the calling test goes
// on, already marked as failed.
void Push(const PadEvent& e) {
    SDL_Event event = {};
    switch (e.kind) {
    case PadEvent::Hat:
        event.type = SDL_JOYHATMOTION;
        event.jhat.which = e.pad;
        event.jhat.hat = e.number;
        event.jhat.value = e.value;
        break;
    case PadEvent::Axis:
        event.type = SDL_JOYAXISMOTION;
        event.jaxis.which = e.pad;
        event.jaxis.axis = e.number;
        event.jaxis.value = static_cast<Sint16>(e.value);
        break;
    case PadEvent::Press:
    case PadEvent::Release:
        // The type and the state field are set to agree, as they do in an event from SDL itself.
        event.type = e.kind == PadEvent::Press ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
        event.jbutton.which = e.pad;
        event.jbutton.button = e.number;
        event.jbutton.state = e.kind == PadEvent::Press ? SDL_PRESSED : SDL_RELEASED;
        break;
    }
    ASSERT_EQ(SDL_PushEvent(&event), 0) << SDL_GetError();
}

// The text ScriptedMode logs for a key call. "M" is the name the fixture gives its mode, and the
// key is written as its SDL number, so Up is "M KeyDown 273".
std::string Down(SDLKey key) { return "M KeyDown " + std::to_string(key); }
std::string Up(SDLKey key) { return "M KeyUp " + std::to_string(key); }

struct PadCase {
    // Becomes the last part of the test's name, so it has to be unique within the table and made
    // of letters and digits.
    const char* name;
    std::vector<PadEvent> events;
    Log keys;  // the key calls the mode gets, in order
};

// A hat event carries the whole position, not the change: SDL_HAT_LEFTUP has both the up and the
// left bit set, so the pad has to compare it with the position before.
PadEvent Hat(int bits) { return {PadEvent::Hat, 0, bits}; }
// Axis 0 is left to right and axis 1 is top to bottom; negative values mean left and up.
PadEvent StickX(int value) { return {PadEvent::Axis, 0, value}; }
PadEvent StickY(int value) { return {PadEvent::Axis, 1, value}; }
PadEvent Press(int button) { return {PadEvent::Press, button, 0}; }
PadEvent Release(int button) { return {PadEvent::Release, button, 0}; }
}  // namespace

// The TEST_F tests on this fixture have no parameter, so neither they nor SetUp may call
// GetParam().
class PadKeyTest : public GameTest, public ::testing::WithParamInterface<PadCase> {
protected:
    Log log;
    ScriptedMode mode{"M", log};

    // One frame gets the mode going, and whatever it logs while starting is then thrown away, so a
    // test sees just the calls its own events cause.
    void SetUp() override {
        GameTest::SetUp();
        StartMode(&mode);
        RunFrames(1);
        log.clear();
    }

    Log KeyCalls() const {
        Log kept;
        for (const std::string& line : log) {
            // rfind with position 0 asks whether the line starts with "M Key", which keeps KeyDown
            // and KeyUp and drops the mode's other calls.
            if (line.rfind("M Key", 0) == 0) kept.push_back(line);
        }
        return kept;
    }
};

TEST_P(PadKeyTest, PlaysTheKeysItStandsFor) {
    // The whole list is queued before the single frame, so that frame has to handle every event,
    // and in order.
    for (const PadEvent& event : GetParam().events) Push(event);
    RunFrames(1);
    EXPECT_EQ(KeyCalls(), GetParam().keys);
}

// The stick cases pin two thresholds: -30000 presses Left, -12000 keeps it held and -5000 lets it
// go, while 12000 or -15000 from rest presses nothing. A direction held by both hat and stick goes
// up when the second of them lets go. When one event changes two directions, as from right to
// down, the release comes before the press.
INSTANTIATE_TEST_SUITE_P(
    Pad, PadKeyTest,
    ::testing::Values(
        PadCase{"HatPressAndCentre", {Hat(SDL_HAT_UP), Hat(SDL_HAT_CENTERED)}, {Down(SDLK_UP), Up(SDLK_UP)}},
        PadCase{"HatRolledToADiagonalAndOn",
                {Hat(SDL_HAT_UP), Hat(SDL_HAT_LEFTUP), Hat(SDL_HAT_LEFT), Hat(SDL_HAT_CENTERED)},
                {Down(SDLK_UP), Down(SDLK_LEFT), Up(SDLK_UP), Up(SDLK_LEFT)}},
        PadCase{"HatFromRightToDownReleasesFirst", {Hat(SDL_HAT_RIGHT), Hat(SDL_HAT_DOWN)},
                {Down(SDLK_RIGHT), Up(SDLK_RIGHT), Down(SDLK_DOWN)}},
        PadCase{"StickPastHalfWayPressesAndHoldsUntilNearTheMiddle",
                {StickX(-30000), StickX(-12000), StickX(-5000)}, {Down(SDLK_LEFT), Up(SDLK_LEFT)}},
        PadCase{"StickInsideTheDeadZoneDoesNothing", {StickX(12000), StickY(-15000), StickX(0)}, {}},
        PadCase{"StickDownAndAcrossToTheOtherSide", {StickY(20000), StickX(-32768), StickX(32767)},
                {Down(SDLK_DOWN), Down(SDLK_LEFT), Up(SDLK_LEFT), Down(SDLK_RIGHT)}},
        PadCase{"HatAndStickHoldingTheSameWayPressOnce",
                {Hat(SDL_HAT_UP), StickY(-30000), StickY(0), Hat(SDL_HAT_CENTERED)},
                {Down(SDLK_UP), Up(SDLK_UP)}},
        PadCase{"SouthChoosesOutsidePlay", {Press(0), Release(0)}, {Down(SDLK_RETURN), Up(SDLK_RETURN)}},
        PadCase{"StartIsP", {Press(7), Release(7)}, {Down(SDLK_p), Up(SDLK_p)}},
        PadCase{"EastAndBackAreEscape", {Press(1), Release(1), Press(6), Release(6)},
                {Down(SDLK_ESCAPE), Up(SDLK_ESCAPE), Down(SDLK_ESCAPE), Up(SDLK_ESCAPE)}},
        PadCase{"OtherButtonsDoNothing", {Press(3), Release(3), Press(10)}, {}},
        PadCase{"ASouthReleaseWithoutItsPressDoesNothing", {Release(0)}, {}},
        PadCase{"TheSecondPadAndOtherAxesAreIgnored",
                {{PadEvent::Press, 0, 0, 1}, {PadEvent::Hat, 0, SDL_HAT_UP, 1}, {PadEvent::Axis, 3, -30000},
                 {PadEvent::Hat, 1, SDL_HAT_UP}},
                {}}),
    [](const ::testing::TestParamInfo<PadCase>& info) { return std::string(info.param.name); });

TEST_F(PadKeyTest, TheSettingsMayMoveTheButtons) {
    SettingsFile moved;
    moved.SetInt("settings", "pad_south", 2);
    moved.SetInt("settings", "pad_start", 9);
    GetGamepad().Configure(moved);
    // Buttons 0 and 7 have lost their meaning and give nothing; 2 and 9 have taken it over. Button
    // 1 was not in the settings and is still Escape. With no releases queued, three KeyDown calls
    // remain.
    for (const PadEvent& event : {Press(0), Press(2), Press(7), Press(9), Press(1)}) Push(event);
    RunFrames(1);
    EXPECT_EQ(KeyCalls(), (Log{Down(SDLK_RETURN), Down(SDLK_p), Down(SDLK_ESCAPE)}));
}

TEST_F(PadKeyTest, WithoutAPadThePollOpensNothingAndPlaysNothing) {
    PadKey keys[Gamepad::kMaxKeysPerEvent];
    // This machine has no pad: the pad check finds none, now or a second later.
    EXPECT_EQ(GetGamepad().Poll(1000, keys), 0);
    EXPECT_EQ(GetGamepad().Poll(2500, keys), 0);
    // Opening is checked only where SDL itself counts no joystick.
    if (SDL_NumJoysticks() == 0) {
        EXPECT_FALSE(GetGamepad().Open());
    }
    RunFrames(2);
    EXPECT_TRUE(KeyCalls().empty());
}

// The real menu and the real play mode, steered by the pad alone.
class PadGameTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        g_titleMusicOn = true;
        LoadPlayfieldGraphics();
        StartMode(GetMenuMode());
        RunFrames(1);
    }
    // Each call is one frame, so a test splits its events where a later one must meet the screen
    // that an earlier one opened.
    void Pad(const std::vector<PadEvent>& events) {
        for (const PadEvent& event : events) Push(event);
        RunFrames(1);
    }
};

TEST_F(PadGameTest, TheDpadAndSouthButtonWorkTheMenus) {
    Pad({Hat(SDL_HAT_DOWN), Hat(SDL_HAT_CENTERED), Press(0), Release(0)});  // New Game
    EXPECT_STREQ(GetMenuMode()->Current().name, "GAMEMENU");
    Pad({Press(1), Release(1)});  // east goes back
    EXPECT_STREQ(GetMenuMode()->Current().name, "MAINMENU");
    EXPECT_EQ(g_mode, GetMenuMode());
}

TEST_F(PadGameTest, InPlayStartPausesAndBackLeaves) {
    Pad({Hat(SDL_HAT_DOWN), Hat(SDL_HAT_CENTERED), Press(0)});  // New Game, with the button held...
    Pad({Release(0), Press(0)});  // ...a Normal game
    // The press was the last event of its frame, so play begins with the south button still down.
    ASSERT_EQ(g_mode, GetGameMode());
    Pad({Release(0)});  // the release of the Return that started the game, not of a space
    Pad({Press(7), Release(7)});
    EXPECT_NE(GetPlayState().pauseState, Running) << "start pauses as 'p' does";
    Pad({Press(7), Release(7)});
    EXPECT_EQ(GetPlayState().pauseState, Running);
    Pad({Press(6), Release(6)});
    EXPECT_EQ(g_mode, GetMenuMode());
}

// Works on a Gamepad of its own, with no window, loop or opened joystick: Translate needs only the
// event and the meaning south has at that moment.
TEST(PadSouthTest, IsTheSpaceBarInPlayAndReturnElsewhere) {
    SDL_Event press = {};
    press.type = SDL_JOYBUTTONDOWN;
    press.jbutton.button = 0;
    SDL_Event release = press;
    release.type = SDL_JOYBUTTONUP;
    Gamepad pad;
    PadKey keys[Gamepad::kMaxKeysPerEvent];
    ASSERT_EQ(pad.Translate(press, Gamepad::SouthMeaning::Retract, keys), 1);
    EXPECT_EQ(keys[0].key, SDLK_SPACE);
    EXPECT_TRUE(keys[0].down);
    // Released on another screen, it still lets go of the key it pressed.
    ASSERT_EQ(pad.Translate(release, Gamepad::SouthMeaning::Choose, keys), 1);
    EXPECT_EQ(keys[0].key, SDLK_SPACE);
    EXPECT_FALSE(keys[0].down);
    // The meaning is taken anew at each press, so the earlier space leaves nothing behind.
    ASSERT_EQ(pad.Translate(press, Gamepad::SouthMeaning::Choose, keys), 1);
    EXPECT_EQ(keys[0].key, SDLK_RETURN);
}
