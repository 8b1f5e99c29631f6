// test_tongue.cpp -- the tongue's steps, blocking, timing, retraction and the drill.
#include "play_fixture.h"

#include <functional>

#include "playfield/map_renderer.h"
#include "rules/power_ups.h"

namespace {
// Each test swaps in a tiny map after the game has started and then drives the tongue, either with
// keys and frames, where the step timer counts, or by calling TongueStep and RetractTongue
// directly, where it doesn't. In the map strings the row index is y and the first character is x =
// 20, so the gap in "XXXX XXXX" is x = 24. The path starts as the root cell (24, 0) alone, with
// length 1.
class TongueTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        StartGame(GameNormal);
    }
};

// A small room under the root: (24..26, 1) and (24..25, 2), dirt all around.
const std::initializer_list<const char*> kRoom = {
    "XXXX XXXX",
    "XXXX   XX",
    "XXXX  XXX",
};

TEST_F(TongueTest, ArrowsGrowTheTongueAndTheReverseArrowPullsItBack) {
    UseMap(kRoom);
    // Two frames are enough for a first step: one takes in the press, the next moves.
    Hold(SDLK_DOWN, 2);
    EXPECT_EQ(Head(), (MapCell{24, 1}));
    EXPECT_EQ(At(24, 1), Tongue);
    ReleaseKey(SDLK_DOWN);
    // More frames than before, because the step just made restarted the timer and the next one has
    // to wait out a period.
    Hold(SDLK_RIGHT, 7);
    EXPECT_EQ(Head(), (MapCell{25, 1}));
    ReleaseKey(SDLK_RIGHT);
    Hold(SDLK_LEFT, 7);  // back at the cell before the head: a retraction, not a step
    EXPECT_EQ(PathLength(), 2);
    EXPECT_EQ(Head(), (MapCell{24, 1}));
    EXPECT_EQ(At(25, 1), Tunnel);
    EXPECT_TRUE(CellShows(25, 1, floorTile, 0));
}

TEST_F(TongueTest, StepsComeOnePeriodApartAndTheFirstAtOnce) {
    UseMap({"XXXX XXXX", "XXXX XXXX", "XXXX XXXX", "XXXX XXXX", "XXXX XXXX"});
    PressKey(SDLK_DOWN);
    RunFrames(1, 5);  // the press arrives after this frame's update
    RunFrames(1, 5);
    EXPECT_EQ(PathLength(), 2) << "an idle timer is held at a full period";
    // 18 x 5 = 90 ms since the first step, still short of the 95 ms period.
    RunFrames(18, 5);
    EXPECT_EQ(PathLength(), 2);
    RunFrames(1, 5);  // 19 x 5 = 95 ms
    EXPECT_EQ(PathLength(), 3);
}

TEST_F(TongueTest, SpaceRetractsFasterWithItsOwnSound) {
    UseMap({"XXXX XXXX", "XXXX XXXX", "XXXX XXXX", "XXXX XXXX"});
    // Long enough to reach the bottom at (24, 3) and stay blocked there, which leaves the step
    // timer full for the pull below.
    Hold(SDLK_DOWN, 20);
    ReleaseKey(SDLK_DOWN);
    ASSERT_EQ(PathLength(), 4);
    // Drops the sounds made so far, since the log is compared as a whole below.
    Heard().Clear();
    PressKey(SDLK_SPACE);
    // This frame only takes in the press: the sound and the shorter period come at once, the first
    // pull with the next frame.
    RunFrames(1, 5);
    EXPECT_EQ(Heard().Log(), std::vector<std::string>{"play sound/sndBackup.ogg"});
    EXPECT_EQ(play().tongueStepPeriod, 45);
    RunFrames(1, 5);  // the timer was left at 95: the first pull is at once
    EXPECT_EQ(PathLength(), 3);
    RunFrames(9, 5);  // 45 ms later
    EXPECT_EQ(PathLength(), 2);
}

TEST_F(TongueTest, ABlockedMoveGoesAheadTheMomentTheWayOpens) {
    UseMap(kRoom);
    Hold(SDLK_DOWN, 2);
    ReleaseKey(SDLK_DOWN);
    // Being blocked neither clears the direction nor uses up the timer, so the step stays due.
    Hold(SDLK_LEFT, 20);   // (23, 1) is dirt: blocked every frame
    EXPECT_EQ(PathLength(), 2);
    PowerUpOn(Game(), TongueDrill);
    RunFrames(1);
    EXPECT_EQ(Head(), (MapCell{23, 1})) << "no new period is waited for";
}

// A release clears the direction only if it belongs to the key that set it last. Held keys are not
// looked at again, so Left does not take over after Up, while letting go of Down leaves the later
// Right in force.
TEST_F(TongueTest, ReleasingAnotherKeyThanTheSteeringOneLeavesItSteering) {
    UseMap(kRoom);
    PressKey(SDLK_LEFT);
    RunFrames(1);
    TapKey(SDLK_UP);
    RunFrames(1);
    EXPECT_EQ(play().direction, DirectionNone) << "Left is still held, but Up set the direction and let go";
    PressKey(SDLK_DOWN);
    PressKey(SDLK_RIGHT);
    ReleaseKey(SDLK_DOWN);
    RunFrames(1);
    EXPECT_EQ(play().direction, DirectionRight);
}

TEST_F(TongueTest, AtTheRootSpaceAndUpDoNothing) {
    UseMap(kRoom);
    Hold(SDLK_SPACE, 10);
    ReleaseKey(SDLK_SPACE);
    Hold(SDLK_UP, 10);
    EXPECT_EQ(PathLength(), 1);
    EXPECT_EQ(Heard().Count("play sound/sndDrillHitRock.ogg"), 0);
    // A plain block keeps the direction; only the drill striking rock resets it, as the next test
    // shows.
    EXPECT_EQ(play().direction, DirectionUp);
}

TEST_F(TongueTest, TheDrillHitsTheRockAboveTheRootAndStops) {
    UseMap(kRoom);
    PowerUpOn(Game(), TongueDrill);
    Heard().Clear();
    Hold(SDLK_UP, 10);
    EXPECT_EQ(Heard().Count("play sound/sndDrillHitRock.ogg"), 1);
    EXPECT_EQ(play().direction, DirectionNone);
    EXPECT_EQ(PathLength(), 1);
}

TEST_F(TongueTest, TheDrillDigsDirtAndRevealsAHiddenRock) {
    UseMap({"XXXX XXXX", "XXXXXXXXX", "XXXXrXXXX"});
    PowerUpOn(Game(), TongueDrill);
    Heard().Clear();
    // Ten frames cover both the dig into (24, 1) and the strike at (24, 2). The strike clears the
    // direction, so holding the key on gives one sound and not one per frame.
    Hold(SDLK_DOWN, 10);
    EXPECT_EQ(Head(), (MapCell{24, 1})) << "dirt gives way";
    EXPECT_EQ(At(24, 2), Rock) << "the hidden rock is found";
    EXPECT_TRUE(RegionMatches(CellX(24), CellY(2), rockPicture, 0, 0, 16, 16, true)) << "and shown";
    EXPECT_EQ(Heard().Count("play sound/sndDrillHitRock.ogg"), 1);
    EXPECT_EQ(play().direction, DirectionNone);
    ReleaseKey(SDLK_DOWN);
    Hold(SDLK_DOWN, 2);
    EXPECT_EQ(Heard().Count("play sound/sndDrillHitRock.ogg"), 2) << "pressing again hits again";
    ReleaseKey(SDLK_DOWN);
    RunFrames(2);
    // Retracting leaves the drilled cell open.
    Hold(SDLK_SPACE, 4);
    EXPECT_EQ(At(24, 1), Tunnel);
}

// Down, Right, Down, Left: the head stands below (24, 1), part of the tongue's side.
void CurlUnderTheRoot() {
    TongueStep(Game(), 0, 1);
    TongueStep(Game(), 1, 0);
    TongueStep(Game(), 0, 1);
    TongueStep(Game(), -1, 0);
}

TEST_F(TongueTest, DrillingIntoItsOwnSideIsABiteUnlessSteel) {
    UseMap(kRoom);
    CurlUnderTheRoot();
    ASSERT_EQ(Head(), (MapCell{24, 2}));
    PowerUpOn(Game(), TongueDrill);
    PowerUpOn(Game(), SteelTongue);
    // Steel is tried first because a refused step leaves the path as it was, ready for the same
    // step without steel.
    EXPECT_FALSE(TongueStep(Game(), 0, -1)) << "steel cannot cross itself";
    PowerUpOff(Game(), SteelTongue);
    Heard().Clear();
    // The bite still counts as a step made: the call returns true and the death timer starts.
    EXPECT_TRUE(TongueStep(Game(), 0, -1));
    EXPECT_TRUE(Heard().Contains("play sound/sndAntBite.ogg"));
    EXPECT_EQ(play().deathTimer, 1500);
}

TEST_F(TongueTest, WithoutTheDrillItsOwnSideBlocks) {
    UseMap(kRoom);
    CurlUnderTheRoot();
    EXPECT_FALSE(TongueStep(Game(), 0, -1));
    EXPECT_EQ(PathLength(), 5);
}

TEST_F(TongueTest, ACellCrossedTwiceStaysTongueWhileTheEarlierPartRemains) {
    UseMap(kRoom);
    CurlUnderTheRoot();
    PowerUpOn(Game(), TongueDrill);
    PowerUpOn(Game(), SteelTongue);
    PowerUpOff(Game(), SteelTongue);
    ASSERT_TRUE(TongueStep(Game(), 0, -1));  // into (24, 1) a second time
    ASSERT_EQ(PathLength(), 6);
    // Takes off only the sixth cell, the second visit to (24, 1). Clearing that tile to tunnel
    // without looking at the rest of the path would cut a hole in the tongue.
    EXPECT_TRUE(RetractTongue(Game()));
    // No frame has run since the direct calls, so the screen is painted before its pixels are
    // checked.
    Paint();
    EXPECT_EQ(At(24, 1), Tongue) << "(24, 1) is still the second cell of the path";
    EXPECT_TRUE(CellShows(24, 1, tongueStrip, TonguePieceFrame(1)));
    for (const MapCell& cell : Game().tongue) EXPECT_EQ(At(cell.x, cell.y), Tongue);
    // Pulls back until the call returns false, so that both visits to (24, 1) are gone.
    while (RetractTongue(Game())) {
    }
    EXPECT_EQ(At(24, 1), Tunnel);
    EXPECT_EQ(At(25, 2), Tunnel);
}

TEST_F(TongueTest, ACommentIsShownOnceAndItsCellBecomesTunnel) {
    UseMap({"XXXX XXXX", "XXXX1XXXX"});
    Game().comments = {"first words"};
    Hold(SDLK_DOWN, 2);
    EXPECT_TRUE(play().commentShowing);
    // The index holds the comment waiting to be drawn and falls to -1 once it is, while
    // commentShowing stays set until Space dismisses it.
    EXPECT_EQ(play().commentIndex, 1);
    RunFrames(1);
    EXPECT_EQ(play().commentIndex, -1) << "drawn";
    ReleaseKey(SDLK_DOWN);
    TapKey(SDLK_SPACE);
    RunFrames(1);
    EXPECT_FALSE(play().commentShowing);
    Hold(SDLK_SPACE, 4);
    EXPECT_EQ(At(24, 1), Tunnel);
    // Eating the comment changes only the map in play; the template keeps the tile.
    EXPECT_EQ(GetTile(Game().templateMap, 24, 1), Comment1) << "a restart brings it back";
}

// A grant cuts the current period to two thirds, rounded down, so grants add up: 95 to 63, then 63
// to 42. Setting a speed while the power-up is on starts from the given value and cuts it once, 95
// to 63 or 45 to 30, so the second grant's gain is lost. The rows share one game and depend on
// their order.
TEST_F(TongueTest, FastTongueShortensThePeriodOnEveryGrant) {
    UseMap(kRoom);
    const struct {
        const char* what;
        std::function<void()> act;
        int period;
    } steps[] = {
        {"arrow", [] { SetTongueSpeed(Game(), 95); }, 95},
        {"first grant", [] { PowerUpOn(Game(), FastTongue); }, 63},
        {"second grant", [] { PowerUpOn(Game(), FastTongue); }, 42},
        {"arrow again", [] { SetTongueSpeed(Game(), 95); }, 63},
        {"space", [] { SetTongueSpeed(Game(), 45); }, 30},
        {"end", [] { PowerUpOff(Game(), FastTongue); }, 95},
    };
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(play().tongueStepPeriod, s.period) << s.what;
    }
}
}  // namespace
