// test_game_mode.cpp -- the play mode's frame, keys, pause, comments, lost lives and game end.
#include "play_fixture.h"

#include <cstring>

#include "app/screens/menu_mode.h"
#include "playfield/hud.h"
#include "rules/ants.h"
#include "rules/flying_texts.h"
#include "rules/lives.h"
#include "rules/power_ups.h"
#include "screens/end_game_mode.h"
#include "screens/instructions_mode.h"

namespace {
// Runs the real play mode through keys and timed frames, and calls the rules directly (TongueStep,
// MoveAnts, LoseLife) where a test needs an exact position without any time passing. Results are
// read back from the shared game state behind play(), record() and Game(), so a test has to start
// its game first and lay its map with UseMap afterwards.
class GameModeTest : public PlayTest {
protected:
    // A snapshot of what moves with time. The ants are compared in list order, so an ant that is
    // removed makes two snapshots differ just as one that has walked does.
    struct Clocks {
        int bonus, power, playTime, tongue;
        std::vector<std::pair<int, int>> ants;
        bool operator==(const Clocks& o) const {
            return bonus == o.bonus && power == o.power && playTime == o.playTime && tongue == o.tongue &&
                   ants == o.ants;
        }
    };
    // The tongue has no timer of its own to read, so its path length serves: a tongue that grew or
    // shrank between two snapshots shows up there.
    static Clocks Now() {
        Clocks c{play().bonusTimer, play().powerUpTimers[SteelTongue], record().playTime, PathLength(), {}};
        for (const auto& ant : Game().ants) c.ants.push_back({ant->x, ant->y});
        return c;
    }
    // A room with an ant that bites the tongue's side sooner or later.
    void BiteSoon() {
        // Text column 0 is playfield column 20 and the first row is row 0. The open shaft is
        // therefore column 24 under the root at (24, 0), and the ant starts at (23, 1), right
        // beside it.
        UseMap({"XXXX XXXX", "XXXa XXXX", "XXXX XXXX", "XXXX XXXX"});
        for (int i = 0; i < 3; ++i) TongueStep(Game(), 0, 1);
        // Ants are moved without running frames, so the death timer is still untouched when the
        // test takes over. The bound of 100 turns a bite that does not come into a failed
        // assertion instead of an endless loop.
        for (int i = 0; i < 100 && play().deathTimer == 0; ++i) MoveAnts(Game());
        // A fatal assertion leaves only this helper; the calling test carries on after it.
        ASSERT_GT(play().deathTimer, 0);
    }
};

TEST_F(GameModeTest, PauseStopsEveryClockUntilPPressedAgain) {
    StartGame(GameNormal);
    // Gives the power clock something to count. With no power-up running, its timer could stand
    // still whether or not the pause worked.
    PowerUpOn(Game(), SteelTongue);
    PressKey(SDLK_DOWN);
    RunFrames(1);
    TapKey(SDLK_p);
    RunFrames(1);
    EXPECT_TRUE(sound.Contains("stopmusic"));
    Clocks paused = Now();
    RunFor(3000);
    EXPECT_EQ(play().pauseState, PausedBoxDrawn);
    EXPECT_TRUE(Now() == paused);
    TapKey(SDLK_DOWN);  // ignored while paused
    TapKey(SDLK_p);
    RunFrames(1);
    EXPECT_EQ(play().pauseState, Running);
    EXPECT_TRUE(sound.Contains("music sound/sndScene1.ogg loop")) << "the scene music, whatever played before";
    RunFor(500);
    // One changed clock is enough here, because the snapshots are equal only if every part is.
    EXPECT_FALSE(Now() == paused);
}

TEST_F(GameModeTest, ACommentStopsTheClocksAndOnlySpaceOrEscapeAct) {
    StartGame(GameTutorial);
    Hold(SDLK_DOWN, 7);
    ASSERT_TRUE(play().commentShowing);
    ReleaseKey(SDLK_DOWN);
    // Lets the released key be handled before the snapshot, so that a later difference can only
    // come from a clock that is still running.
    RunFrames(1);
    Clocks shown = Now();
    TapKey(SDLK_p);
    TapKey(SDLK_r);
    RunFor(2000);
    EXPECT_TRUE(Now() == shown);
    EXPECT_EQ(play().pauseState, Running);
    // A restart through r would have cost one of the five lives.
    EXPECT_EQ(play().lives, 5);
    TapKey(SDLK_SPACE);
    RunFrames(1);
    EXPECT_FALSE(play().commentShowing);
    EXPECT_EQ(play().direction, DirectionNone) << "the space that closes the box does not pull the tongue";
}

TEST_F(GameModeTest, AfterTheStageIsWonOnlyEscapeActs) {
    StartGame(GameNormal);
    // Set by hand, as if the last item had just been taken; playing the whole stage is not needed
    // for the key handling.
    play().stageComplete = true;
    AddFlyingText(Game(), 300, 300, 300, 0, "far");  // keeps the stage on screen
    TapKey(SDLK_p);
    TapKey(SDLK_DOWN);
    RunFrames(2);
    EXPECT_EQ(play().pauseState, Running);
    EXPECT_EQ(play().direction, DirectionNone);
    TapKey(SDLK_ESCAPE);
    RunFrames(1);
    EXPECT_EQ(g_mode, GetMenuMode());
}

TEST_F(GameModeTest, HoldingUpThenLeftThenReleasingUpKeepsGoingLeft) {
    StartGame(GameNormal);
    PressKey(SDLK_UP);
    PressKey(SDLK_LEFT);
    ReleaseKey(SDLK_UP);
    // All three key events are waiting when this single frame runs. Letting go of up must fall
    // back to left, which is still held, and not stop the tongue.
    RunFrames(1);
    EXPECT_EQ(play().direction, DirectionLeft);
}

TEST_F(GameModeTest, ABiteInANormalGameRestartsTheStageAfterThePause) {
    StartGame(GameNormal);
    LevelMap fresh = Game().liveMap;
    UseMap({"XXXX XXXX", "XXXa XXXX", "XXXX XXXX", "XXXX XXXX"});
    // The copy must be taken before BiteSoon, whose tongue steps change the live map. BiteSoon
    // lays the same map again, so this is also the state the restart has to return to.
    fresh = Game().liveMap;
    BiteSoon();
    Clocks dying = Now();
    // 1400 and then 200 more milliseconds lie on either side of the end of the death pause: the
    // life is still there at 1400 and gone at 1600.
    RunFor(1400);
    EXPECT_EQ(play().lives, 5);
    EXPECT_TRUE(Now().ants == dying.ants) << "nothing moves while dying";
    RunFor(200);
    EXPECT_EQ(play().lives, 4);
    EXPECT_EQ(play().deathTimer, 0);
    EXPECT_EQ(PathLength(), 1);
    // Comparing the raw cells covers the dug tunnel, the tongue and the ant's place in one go.
    EXPECT_EQ(std::memcmp(fresh.cells, Game().liveMap.cells, sizeof fresh.cells), 0) << "the stage starts over";
    EXPECT_EQ(GetHudLabels().livesBox.Text(), "Lives 4");
}

TEST_F(GameModeTest, TheEasyRecoveryKeepsTheStageAndPullsInTheTongue) {
    StartGame(GameEasy);
    UseMap({"XXXX XXXX", "XXXa XXXX", "XXXX XXXX", "XXXX fXXX"});
    for (int i = 0; i < 3; ++i) TongueStep(Game(), 0, 1);
    // The item has to be eaten before the bite, or its presence afterwards would prove nothing.
    TongueStep(Game(), 1, 0);  // takes the Fast item at (25, 3)
    for (int i = 0; i < 100 && play().deathTimer == 0; ++i) MoveAnts(Game());
    ASSERT_GT(play().deathTimer, 0);
    MapCell biter = {Game().ants[0]->x, Game().ants[0]->y};
    RunFor(1600);
    // An easy game starts with six lives, so five means exactly one was taken.
    EXPECT_EQ(play().lives, 5);
    EXPECT_EQ(PathLength(), 1);
    EXPECT_EQ(At(24, 0), Tongue);
    ASSERT_EQ(Game().ants.size(), 1u);
    EXPECT_EQ(Game().ants[0]->x, biter.x) << "ants stay where they are";
    EXPECT_EQ(At(biter.x, biter.y), Ant);
    EXPECT_EQ(At(25, 3), FastItem) << "items come back";
    // The pulled-in tongue leaves its shaft open. The biter may be standing in one of these cells,
    // and that cell holds the ant instead of an empty tunnel.
    for (int row = 1; row <= 3; ++row) {
        if (!(biter == MapCell{24, row})) {
            EXPECT_EQ(At(24, row), Tunnel);
        }
    }
}

TEST_F(GameModeTest, AnAntOnTheRootIsRemovedByTheEasyRecovery) {
    StartGame(GameEasy);
    UseMap({"XXXX XXXX", "XXXXaXXXX"});
    // An ant that bit the root itself stands on it when the pause ends.
    LoseLife(Game());
    // Moved only after the life is lost: ants stand still during the death pause, so this one is
    // still on the root when the recovery runs.
    Game().ants[0]->MoveTo(Game(), 24, 0);
    RunFor(1600);
    EXPECT_TRUE(Game().ants.empty());
    EXPECT_EQ(At(24, 0), Tongue);
}

TEST_F(GameModeTest, RInAnEasyGameRestartsAtOnceAndTakesTheLifeLater) {
    StartGame(GameEasy);
    TongueStep(Game(), 0, 1);
    TapKey(SDLK_r);
    RunFrames(1);
    EXPECT_EQ(PathLength(), 1);
    EXPECT_EQ(play().lives, 6);
    // The frame that handles r leaves the full 1500 milliseconds on the timer. The tongue is
    // already back at its root, but the life goes only when the timer runs out.
    EXPECT_EQ(play().deathTimer, 1500);
    RunFor(1600);
    EXPECT_EQ(play().lives, 5);
}

TEST_F(GameModeTest, TheLastLifeEndsTheGameOnceTheTextsHaveFlown) {
    StartGame(GameNormal);
    play().lives = 1;
    BiteSoon();
    AddFlyingText(Game(), 300, 500, 300, 0, "slow");
    RunFor(1600);
    // The death pause is over by now; the text added above is the only thing holding the game
    // open.
    EXPECT_EQ(g_mode, GetGameMode()) << "waiting for the text";
    RunFor(3000);
    EXPECT_EQ(g_mode, GetEndGameMode());
    EXPECT_FALSE(record().won);
    EXPECT_EQ(play().sceneNumber, -1);
    EXPECT_TRUE(sound.Contains("fadeall 1000"));
}

TEST_F(GameModeTest, EscapeDuringTheDeathPauseGoesToTheMenuAndANewGameIsClean) {
    StartGame(GameNormal);
    BiteSoon();
    // A score and a flying text are planted so that the checks after NewGame can tell a real reset
    // from values that were zero anyway.
    record().score = 120;
    AddFlyingText(Game(), 300, 500, 300, 0, "flying");
    TapKey(SDLK_ESCAPE);
    RunFrames(1);
    EXPECT_EQ(g_mode, GetMenuMode());
    EXPECT_EQ(play().sceneNumber, -1);
    GetGameMode()->NewGame(g_screen, 1, GameNormal);
    EXPECT_EQ(FlyingTextCount(Game()), 0) << "the old game's points do not fly over the new one";
    EXPECT_EQ(record().score, 0);
    EXPECT_EQ(record().stage, 1);
    EXPECT_EQ(play().deathTimer, 0);
    EXPECT_EQ(play().lives, 5);
}

TEST_F(GameModeTest, F1OpensTheInstructionsAndOtherKeysToggleSound) {
    StartGame(GameNormal);
    TapKey(SDLK_m);
    TapKey(SDLK_s);
    RunFrames(1);
    EXPECT_TRUE(sound.Contains("togglemusic"));
    EXPECT_TRUE(sound.Contains("togglesound"));
    TapKey(SDLK_F1);
    RunFrames(1);
    EXPECT_EQ(g_mode, GetInstructionsMode());
}

TEST_F(GameModeTest, AFullScreenToggleDrawsTheBoxesAgain) {
    StartGame(GameNormal);
    play().pauseState = PausedBoxDrawn;
    // A negative index means the box of comment 3 has been drawn. The toggle turns it back to plus
    // 3, which asks for it to be drawn again, just as the pause goes from drawn back to pending.
    play().commentIndex = -3;
    TapKey(SDLK_TAB);
    RunFrames(1);
    EXPECT_EQ(play().pauseState, PausedBoxPending);
    EXPECT_EQ(play().commentIndex, 3);
}

TEST_F(GameModeTest, AStalledFrameCountsAsAtMostOneHundredFiftyMilliseconds) {
    StartGame(GameNormal);
    int played = record().playTime;
    int timer = play().bonusTimer;
    // One frame of 5000 milliseconds. Both clocks must use the same capped 150, one counting up
    // and the other down.
    RunFrames(1, 5000);
    EXPECT_EQ(record().playTime, played + 150);
    EXPECT_EQ(play().bonusTimer, timer - 150);
}
}  // namespace
