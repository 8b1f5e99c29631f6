// test_play_input.cpp -- what each input does to the rules, and when the rules take it.
#include "play_fixture.h"

#include "rules/play_input.h"

namespace {
// Feeds single inputs to ApplyPlayInput on the shared game, then reads back its return value, the
// play state and the sounds heard. Before each test the fixture starts a Normal game on a small
// map. One test walks a table of cases, forcing the pause, comment and won flags by hand to see
// which inputs are taken; the others build on the state their own earlier calls left behind.
class PlayInputTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        StartGame(GameNormal);
        UseMap({"XXXX XXXX", "XXXX XXXX", "XXXX XXXX"});
    }
};

// What holds play up in a case. A case names one reason at a time, so two at once are not covered.
enum class Hold { Nothing, Paused, Comment, Won };

struct GateCase {
    const char* name;
    Hold state;
    PlayInput input;
    bool taken;
};

// Releases always reach the rules, so a key let go during a pause or a
// comment does not leave the tongue moving afterwards.
const GateCase kGates[] = {
    {"SteerWhilePlaying", Hold::Nothing, PlayInput::SteerDownPressed, true},
    {"CloseWithNoComment", Hold::Nothing, PlayInput::CloseComment, false},
    {"SteerWhilePaused", Hold::Paused, PlayInput::SteerDownPressed, false},
    {"RestartWhilePaused", Hold::Paused, PlayInput::Restart, false},
    {"ResumeWhilePaused", Hold::Paused, PlayInput::Pause, true},
    {"ReleaseWhilePaused", Hold::Paused, PlayInput::SteerDownReleased, true},
    {"RetractUnderAComment", Hold::Comment, PlayInput::RetractPressed, false},
    {"PauseUnderAComment", Hold::Comment, PlayInput::Pause, false},
    {"CloseTheComment", Hold::Comment, PlayInput::CloseComment, true},
    {"PauseOnceWon", Hold::Won, PlayInput::Pause, false},
    {"SteerOnceWon", Hold::Won, PlayInput::SteerDownPressed, false},
    {"ReleaseOnceWon", Hold::Won, PlayInput::RetractReleased, true},
};

TEST_F(PlayInputTest, PressesAreTakenOnlyWhenTheStateAllowsThem) {
    for (const GateCase& c : kGates) {
        SCOPED_TRACE(c.name);
        UseMap({"XXXX XXXX", "XXXX XXXX", "XXXX XXXX"});
        // One game serves all the cases, so all three flags are written each time, false included;
        // otherwise a pause from one case would leak into the next.
        play().pauseState = c.state == Hold::Paused ? PausedBoxDrawn : Running;
        play().commentShowing = c.state == Hold::Comment;
        play().stageComplete = c.state == Hold::Won;
        // Asked before the input is applied, because a taken input such as Pause may change the
        // state being asked about.
        EXPECT_EQ(TakesEveryPlayKey(Game()), c.state == Hold::Nothing);
        int lives = play().lives;
        EXPECT_EQ(ApplyPlayInput(Game(), c.input), c.taken);
        // A refused Restart must leave no trace: no life gone and no death pause begun.
        if (!c.taken) {
            EXPECT_EQ(play().lives, lives);
            EXPECT_EQ(play().deathTimer, 0);
        }
    }
}

TEST_F(PlayInputTest, AReleaseStopsOnlyTheDirectionItSteers) {
    ApplyPlayInput(Game(), PlayInput::SteerDownPressed);
    ApplyPlayInput(Game(), PlayInput::SteerLeftPressed);
    // Left has already replaced down, so letting go of down must not stop the tongue.
    ApplyPlayInput(Game(), PlayInput::SteerDownReleased);
    EXPECT_EQ(play().direction, DirectionLeft);
    ApplyPlayInput(Game(), PlayInput::SteerLeftReleased);
    EXPECT_EQ(play().direction, DirectionNone);
}

TEST_F(PlayInputTest, RetractingPlaysTheBackUpSoundAndPullsInFaster) {
    ApplyPlayInput(Game(), PlayInput::RetractPressed);
    EXPECT_EQ(play().direction, DirectionRetract);
    EXPECT_EQ(play().tongueStepPeriod, kRetractPeriodMs);
    EXPECT_TRUE(Heard().Contains("play sound/sndBackup.ogg"));
}

TEST_F(PlayInputTest, RestartCostsALifeAfterTheDeathPause) {
    int lives = play().lives;
    ASSERT_TRUE(ApplyPlayInput(Game(), PlayInput::Restart));
    // Restart only starts the death timer; the life goes while the frames below run.
    EXPECT_GT(play().deathTimer, 0);
    RunFrames(100);
    EXPECT_EQ(play().lives, lives - 1);
}
}  // namespace
