// test_power_ups.cpp -- grants, stacking, endings, their sounds, and the blinking icons.
#include "play_fixture.h"

#include <string>
#include <vector>

#include "gfx/dirty_region.h"
#include "playfield/hud.h"
#include "playfield/map_renderer.h"
#include "rules/lives.h"
#include "rules/power_ups.h"
#include "screens/stage_summary_mode.h"

namespace {
// Grants power-ups, ends them directly, by lost life or by running time, and compares the timers,
// the sound log and the screen with what is expected. Icons are judged by pixels against two
// references, the icon picture and the bare scene. Tests that count milliseconds run 10 ms frames
// so the sums come out exact, and the sound log is cleared just before a step whose sounds must be
// told apart from earlier ones.
class PowerUpsTest : public PlayTest {
protected:
    // Whether icon `kind` shows on the top band, or the scene picture does.
    bool IconShown(int kind) const {
        // The icons are stacked in one column of 32 by 32 pictures, so kind 2 starts at y = 64.
        return RegionMatches(IconX(kind), kIconY, hudIcons, 0, 32 * kind, 32, 32, true);
    }
    bool IconAreaClear(int kind) const {
        // Not simply the opposite of IconShown: a half-drawn icon fails both, so a test can tell a
        // clean wipe from a damaged icon.
        return RegionMatches(IconX(kind), kIconY, CurrentScenePicture(), IconX(kind), kIconY, 32, 32);
    }
};

TEST_F(PowerUpsTest, EachKindPlaysItsGrantAndEndSounds) {
    StartGame(GameNormal);
    UseMap({"XXXX XXXX"});
    // The lists are compared with the whole log, so an extra, missing or reordered sound fails. An
    // empty list means silence, as when ExtraLife ends.
    const struct {
        PowerUpKind kind;
        std::vector<std::string> on, off;
    } cases[] = {
        {ExtraLife, {"play sound/sndExtraLife.ogg"}, {}},
        {SteelTongue, {"play sound/sndSteelIn.ogg"}, {"play sound/sndSteelOut.ogg"}},
        {FastTongue, {"play sound/sndFastIn.ogg"}, {"play sound/sndFastOut.ogg"}},
        {AntFreeze, {"play sound/sndFreezeIn.ogg"}, {"play sound/sndFreezeOut.ogg"}},
        {TongueDrill,
         {"play sound/sndDrillIn.ogg next=sound/sndDrillMid.ogg loop"},
         {"play sound/sndDrillOut.ogg", "stop sound/sndDrillIn.ogg 0", "stop sound/sndDrillMid.ogg 0"}},
        {BonusPause, {"play sound/sndBonusPause.ogg loop"}, {"stop sound/sndBonusPause.ogg 0"}},
        {StaticCharge, {"play sound/sndStaticIn.ogg"}, {"play sound/sndStaticOut.ogg"}},
    };
    for (const auto& c : cases) {
        Heard().Clear();
        PowerUpOn(Game(), c.kind);
        EXPECT_EQ(Heard().Log(), c.on) << "grant of kind " << c.kind;
        // On Normal a grant lasts 7000 ms, but ExtraLife has a timer of its own of 3500.
        EXPECT_EQ(play().powerUpTimers[c.kind], c.kind == ExtraLife ? 3500 : 7000);
        Heard().Clear();
        PowerUpOff(Game(), c.kind);
        EXPECT_EQ(Heard().Log(), c.off) << "end of kind " << c.kind;
        EXPECT_FALSE(IsPowerUpActive(Game(), c.kind));
    }
}

TEST_F(PowerUpsTest, StackedSteelRunsSixteenSecondsOnEasyAndBlinksAtTheEnd) {
    StartGame(GameEasy);
    UseMap({"XXXX XXXX"});
    PowerUpOn(Game(), SteelTongue);
    RunFor(1000, 10);
    PowerUpOn(Game(), SteelTongue);
    // An Easy grant is worth 8000 ms. One second of the first is used up, leaving 7000, and the
    // second grant adds its full length instead of resetting the timer.
    EXPECT_EQ(play().powerUpTimers[SteelTongue], 7000 + 8000);
    EXPECT_TRUE(CellShows(24, 0, steelStrip, 6)) << "the tongue is steel";
    // 15000 - 12000 leaves 3000 ms, before the blinking begins.
    RunFor(12000, 10);
    EXPECT_TRUE(IconShown(SteelTongue)) << "3 s left: steady";
    RunFor(1050, 10);  // 1950 ms left: in an off phase
    EXPECT_TRUE(IconAreaClear(SteelTongue));
    RunFor(100, 10);   // 1850 ms left: on
    EXPECT_TRUE(IconShown(SteelTongue));
    // 1850 - 1840 leaves 10 ms, exactly one more frame, so the checks below sit on both sides of
    // the end.
    RunFor(1840, 10);
    EXPECT_TRUE(IsPowerUpActive(Game(), SteelTongue)) << "10 ms left";
    EXPECT_EQ(Heard().Count("play sound/sndSteelOut.ogg"), 0);
    RunFrames(1, 10);
    EXPECT_FALSE(IsPowerUpActive(Game(), SteelTongue)) << "16 s after the first grant";
    // Each steel grant plays its sound, even while steel is active, but the stacked time ends only
    // once.
    EXPECT_EQ(Heard().Count("play sound/sndSteelIn.ogg"), 2);
    EXPECT_EQ(Heard().Count("play sound/sndSteelOut.ogg"), 1);
    EXPECT_TRUE(IconAreaClear(SteelTongue));
    EXPECT_TRUE(CellShows(24, 0, tongueStrip, 6)) << "back to the plain tongue";
}

TEST_F(PowerUpsTest, ASteadyIconCostsNothingAndIsRepairedAfterBeingPaintedOver) {
    StartGame(GameNormal);
    UseMap({"XXXX XXXX"});
    PowerUpOn(Game(), AntFreeze);
    // The icon must already be on screen, or the draw below would have a reason to paint it.
    RunFrames(2);
    ASSERT_TRUE(IconShown(AntFreeze));

    // With nothing else changing, a steady icon adds nothing to the frame.
    ResetDirtyRegion(g_screen);
    DrawPowerUpIcons(g_screen, ShownPowerUpIcons(Game()));
    // After the reset, maxX stays at -1 as long as nothing is marked as drawn.
    EXPECT_EQ(GetDirtyRegion().maxX, -1) << "the icon row was drawn again although nothing changed";

    // Restoring the band under the icon (as erasing a text does) wipes it;
    // the next frame must put it back.
    RedrawPlayfieldRect(g_screen, IconX(AntFreeze), kIconY, 32, 32, nullptr, true);
    ASSERT_TRUE(IconAreaClear(AntFreeze));
    RunFrames(1);
    EXPECT_TRUE(IconShown(AntFreeze));
}

TEST_F(PowerUpsTest, ASecondDrillExtendsWithoutRestartingTheSound) {
    StartGame(GameNormal);
    UseMap({"XXXX XXXX"});
    PowerUpOn(Game(), TongueDrill);
    Paint();
    EXPECT_TRUE(CellShows(24, 0, tongueStrip, 10)) << "the tip becomes a drill";
    RunFor(1000, 10);
    Heard().Clear();
    PowerUpOn(Game(), TongueDrill);
    // Unlike steel, whose grant sound plays again, the drill has a looping sound that is already
    // running, so a second grant must be silent.
    EXPECT_TRUE(Heard().Log().empty()) << Heard().Joined();
    // 7000 - 1000 + 7000.
    EXPECT_EQ(play().powerUpTimers[TongueDrill], 13000);
}

TEST_F(PowerUpsTest, ALostLifeEndsEveryPowerUpWithItsSound) {
    StartGame(GameNormal);
    UseMap({"XXXX XXXX"});
    PowerUpOn(Game(), FastTongue);
    PowerUpOn(Game(), AntFreeze);
    // Sets a period other than 95 first, so that the check below proves LoseLife put it back.
    SetTongueSpeed(Game(), 45);
    Heard().Clear();
    LoseLife(Game());
    EXPECT_TRUE(Heard().Contains("play sound/sndFastOut.ogg"));
    EXPECT_TRUE(Heard().Contains("play sound/sndFreezeOut.ogg"));
    EXPECT_EQ(play().tongueStepPeriod, 95) << "even while retracting";
    // Covers the kinds that were never granted too; their timers must stay at 0.
    for (int kind = 0; kind < kPowerUpKindCount; ++kind) EXPECT_EQ(play().powerUpTimers[kind], 0);
}

TEST_F(PowerUpsTest, BonusPauseHoldsTheTimerIntoTheNextStage) {
    StartGame(GameNormal);
    UseMap({"XXXX XXXX", "XXXXQQXXX", "XXXXQQXXX", "XXXXXXXXXXXaX"});
    PowerUpOn(Game(), BonusPause);
    int timer = play().bonusTimer;
    RunFor(2000);
    EXPECT_EQ(play().bonusTimer, timer);
    Heard().Clear();
    TongueStep(Game(), 0, 1);  // the queen
    RunFor(3000);
    ASSERT_EQ(g_mode, GetStageSummaryMode());
    // The last number is 1000 here, where PowerUpOff stops the same sound with 0.
    EXPECT_TRUE(Heard().Contains("stop sound/sndBonusPause.ogg 1000")) << "faded at the end of the stage";
    Heard().Clear();
    // The next stage is started by hand, without going through the summary screen's own input.
    GetGameMode()->NextStage(g_screen);
    StartMode(GetGameMode());
    // The loop was stopped with the last stage, so it has to be started again for the power-up
    // still running.
    EXPECT_TRUE(Heard().Contains("play sound/sndBonusPause.ogg loop")) << Heard().Joined();
    int next = play().bonusTimer;
    EXPECT_EQ(next, 39000);
    RunFor(1000);
    EXPECT_EQ(play().bonusTimer, next);
    // The test runs 2000, 3000 and 1000 ms in all, less than the 7000 granted.
    EXPECT_TRUE(IsPowerUpActive(Game(), BonusPause));
}

TEST_F(PowerUpsTest, AnExtraLifeShowsOnTheLivesLabelAtOnce) {
    StartGame(GameNormal);
    int lives = play().lives;
    PowerUpOn(Game(), ExtraLife);
    Paint();
    EXPECT_EQ(play().lives, lives + 1);
    EXPECT_EQ(GetHudLabels().livesBox.Text(), "Lives " + std::to_string(lives + 1));
}
}  // namespace
