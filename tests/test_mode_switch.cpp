// test_mode_switch.cpp -- SetMode's calls and their order, driven through the real loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/mode_switch.h"
#include "tests/support/game_test.h"

using Log = std::vector<std::string>;

// The fixture hands both scripted modes one shared log, so calls on A and on B land in a single
// sequence and their order relative to each other can be compared. A typical case runs a first
// frame to get A entered, clears the log, scripts what a mode returns next, queues input, runs
// another frame, and then checks the log together with g_mode and g_enteredMode.
class ModeSwitchTest : public GameTest {
protected:
    // Declared before the two modes because both are constructed with it, and members are built in
    // declaration order and destroyed in reverse.
    Log log;
    ScriptedMode a{"A", log};
    ScriptedMode b{"B", log};

    // Keeps only the calls that change modes, which is what these tests are about.
    Log Switches() const {
        Log kept;
        for (const std::string& line : log) {
            // The leading blank matches the gap after the mode's name. Entries such as "A Update"
            // or "A KeyDown 27" match none of the three patterns and are dropped.
            if (line.find(" Enter") != std::string::npos || line.find(" Leave") != std::string::npos ||
                line.find(" Redraw") != std::string::npos)
                kept.push_back(line);
        }
        return kept;
    }
};

TEST_F(ModeSwitchTest, FirstModeIsDrawnThenUpdatedBeforeItIsEntered) {
    StartMode(&a);
    RunFrames(1);
    // An ASSERT, because the next line forms log.begin() + 4, which a shorter log does not have.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(Log(log.begin(), log.begin() + 4), (Log{"A Redraw", "A Update", "A Enter", "A Redraw"}));
    EXPECT_EQ(g_enteredMode, &a);
}

TEST_F(ModeSwitchTest, ReturningItselfCausesNoSwitchCalls) {
    StartMode(&a);
    RunFrames(1);
    log.clear();
    TapKey(SDLK_x);
    RunFrames(3);
    EXPECT_TRUE(Switches().empty()) << ::testing::PrintToString(log);
    EXPECT_EQ(g_mode, &a);
}

TEST_F(ModeSwitchTest, ThereAndBackWithinOneFrameCallsEachStepInOrder) {
    StartMode(&a);
    RunFrames(1);
    log.clear();
    a.nextOnKey = &b;
    b.nextOnKey = &a;
    TapKey(SDLK_x);   // A's KeyDown switches to B ...
    PressKey(SDLK_y); // ... whose KeyDown switches back, in the same frame
    RunFrames(1);
    EXPECT_EQ(Switches(), (Log{"A Leave", "B Enter", "B Redraw", "B Leave", "A Enter", "A Redraw"}));
    EXPECT_EQ(g_mode, &a);
    EXPECT_EQ(g_enteredMode, &a);
}

TEST_F(ModeSwitchTest, NullFromKeyDownLeavesTheModeAndEndsTheLoopThatFrame) {
    StartMode(&a);
    RunFrames(1);
    log.clear();
    a.quitOnKey = true;
    PressKey(SDLK_ESCAPE);
    PressKey(SDLK_x);  // never delivered: draining stops once no mode is left
    EXPECT_FALSE(RunFrames(1));
    // 27 is SDLK_ESCAPE. The queued x would have shown up as "A KeyDown 120".
    EXPECT_EQ(log, (Log{"A Update", "A KeyDown 27", "A Leave"}));
    EXPECT_EQ(g_mode, nullptr);
    EXPECT_EQ(g_enteredMode, nullptr);
}

TEST_F(ModeSwitchTest, ClosingTheWindowEndsWithoutLeave) {
    StartMode(&a);
    RunFrames(1);
    log.clear();
    PushQuit();
    EXPECT_FALSE(RunFrames(1));
    EXPECT_EQ(log, (Log{"A Update"}));
    EXPECT_EQ(g_enteredMode, &a);  // never left
}

TEST_F(ModeSwitchTest, SwitchFromUpdateHappensBeforeEventsOfThatFrame) {
    StartMode(&a);
    RunFrames(1);
    log.clear();
    a.nextOnUpdate = &b;
    PressKey(SDLK_x);
    RunFrames(1);
    // The x was queued before the frame began, yet B receives it (120 is SDLK_x): the switch asked
    // for by A's Update is complete, Redraw included, before the events are drained.
    EXPECT_EQ(Log(log.begin(), log.begin() + 5), (Log{"A Update", "A Leave", "B Enter", "B Redraw", "B KeyDown 120"}));
}
