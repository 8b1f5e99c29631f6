// test_stages.cpp -- stage order, groupings, ant pace, stage start, the bonus stage and the tutorial.
#include "play_fixture.h"

#include "core/text_table.h"
#include "playfield/hud.h"
#include "rules/stages.h"
#include "rules/power_ups.h"
#include "screens/end_game_mode.h"
#include "screens/stage_summary_mode.h"

namespace {
TEST(StageGroupings, SceneSectionAndPosition) {
    // Scenes span four stages and sections five, all counted from 1. Stage 6 is scene 5 / 4 + 1 =
    // 2, section 5 / 5 + 1 = 2, position 5 % 5 + 1 = 1. There are ten scenes, so stage 41 starts
    // again at scene 1 while its section goes on to 9.
    const struct {
        int stage, scene, section, position;
    } cases[] = {{1, 1, 1, 1}, {4, 1, 1, 4}, {5, 2, 1, 5}, {6, 2, 2, 1}, {9, 3, 2, 4}, {40, 10, 8, 5}, {41, 1, 9, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(SceneOfStage(c.stage), c.scene) << c.stage;
        EXPECT_EQ(SectionOfStage(c.stage), c.section) << c.stage;
        EXPECT_EQ(PositionInSection(c.stage), c.position) << c.stage;
    }
    EXPECT_EQ(LastStage, 50);
}

TEST(StagePace, SlidesFromTheStartToTheEndValue) {
    // Easy drops 7.5 per stage with the fraction cut off: 692.5 gives 692 and 677.5 gives 677.
    // After 40 steps it reaches 700 - 300 = 400 at stage 41 and stays there. Normal drops 5 per
    // stage, so stage 31 has 500 - 150 = 350.
    const int easy[] = {700, 692, 685, 677, 670};
    const int normal[] = {500, 495, 490, 485, 480};
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(AntStepPeriodFor(DifficultyEasy, n), easy[n - 1]) << n;
        EXPECT_EQ(AntStepPeriodFor(DifficultyNormal, n), normal[n - 1]) << n;
    }
    EXPECT_EQ(AntStepPeriodFor(DifficultyEasy, 41), 400);
    EXPECT_EQ(AntStepPeriodFor(DifficultyEasy, 60), 400);
    EXPECT_EQ(AntStepPeriodFor(DifficultyNormal, 31), 350);
}

class StagesTest : public PlayTest {
protected:
    // Finishes the current stage at once and starts the next, as the summary does.
    void WinAndGoOn() {
        // The stage number moves on before the stage is marked complete, so the summary already
        // sees the number of the next stage.
        record().stage += 1;
        play().stageComplete = true;
        RunFor(200);
        ASSERT_EQ(g_mode, GetStageSummaryMode());
        // Dropping what was logged so far leaves the tests only the sounds made from NextStage
        // onwards.
        sound.Clear();
        GetGameMode()->NextStage(g_screen);
        StartMode(GetGameMode());
        RunFrames(1);
    }
};

TEST_F(StagesTest, ANewGameStartsTheSceneMusicAndTheLevel) {
    GetGameMode()->NewGame(g_screen, 1, GameNormal);
    // The whole log is compared, so the fade has to come before the new music and nothing else may
    // sound.
    EXPECT_EQ(sound.Log(), (std::vector<std::string>{"fadeall 1000", "music sound/sndScene1.ogg loop"}));
    EXPECT_EQ(play().antStepPeriod, 500);
    EXPECT_EQ(play().bonusTimer, 27000);
    EXPECT_EQ(record().stageBonusTime, 27000);
    EXPECT_EQ(play().lives, 5);
    GetGameMode()->NewGame(g_screen, 1, GameEasy);
    EXPECT_EQ(play().antStepPeriod, 700);
    EXPECT_EQ(play().lives, 6);
    EXPECT_EQ(play().larvaPeriod, 10000);
}

TEST_F(StagesTest, TheBonusStageKeepsTheMusicAndStageFiveChangesIt) {
    StartGame(GameNormal, 3);
    WinAndGoOn();
    EXPECT_EQ(record().stage, 4);
    EXPECT_EQ(sound.CountPrefix("music"), 0) << "stage 4 plays on with the music of stage 3";
    WinAndGoOn();
    EXPECT_EQ(record().stage, 5);
    EXPECT_EQ(play().sceneNumber, 2);
    std::vector<std::string> music;
    // WinAndGoOn emptied the log, so these lines all belong to the move to stage 5. Their order
    // counts: the bonus piece is asked for first, then come the fade and the music of scene 2.
    for (const std::string& line : sound.Log())
        if (line.compare(0, 5, "music") == 0 || line.compare(0, 7, "fadeall") == 0) music.push_back(line);
    EXPECT_EQ(music, (std::vector<std::string>{"music sound/sndSceneBonus.ogg loop", "fadeall 1000",
                                               "music sound/sndScene2.ogg loop"}));
    EXPECT_EQ(GetHudLabels().sceneBox.Text(), "Scene 2");
}

TEST_F(StagesTest, StatisticsStartAtZeroOnEveryStage) {
    StartGame(GameNormal);
    record().ants = 7;
    record().playTime = 5000;
    record().tokens = 2;
    WinAndGoOn();
    EXPECT_EQ(record().ants, 0);
    EXPECT_EQ(record().tokens, 0);
    // Not exactly zero, because WinAndGoOn runs one frame after the new stage has started.
    EXPECT_LT(record().playTime, 100);
    EXPECT_EQ(record().stageBonusTime, 39000);
}

TEST_F(StagesTest, TheBonusStageEndsWhenItsTimerRunsOut) {
    StartGame(GameNormal, 4);
    EXPECT_EQ(record().stageBonusTime, 15000);
    RunFor(13900);
    EXPECT_FALSE(play().stageComplete);
    EXPECT_EQ(g_mode, GetGameMode());
    RunFor(200);
    EXPECT_EQ(record().stage, 5);
    EXPECT_EQ(g_mode, GetStageSummaryMode());
}

TEST_F(StagesTest, OnAnOrdinaryStageTheTimerOnlyStops) {
    StartGame(GameNormal, 1);
    // Stage 1 begins with 27000 on the timer, so it can only reach zero in the 3000 ms below
    // because this call shortens it.
    UseMap({"XXXX XXXX"}, 2);
    RunFor(3000);
    EXPECT_EQ(play().bonusTimer, 0);
    EXPECT_EQ(record().stage, 1);
    EXPECT_EQ(g_mode, GetGameMode());
}

TEST_F(StagesTest, TheTutorialTimerNeverEndsAStage) {
    StartGame(GameTutorial, 2);
    // Short enough to run out within the 2000 ms that follow. On stage 4 of a normal game that
    // would end the stage.
    play().bonusTimer = 1500;
    RunFor(2000);
    EXPECT_EQ(play().bonusTimer, 0);
    EXPECT_EQ(record().stage, 2);
    EXPECT_EQ(Game().comments[0], GetText(80));
}

TEST_F(StagesTest, ALostLifeLeavesTheBonusTimerRunning) {
    StartGame(GameNormal, 2);
    RunFor(3000);
    int timer = play().bonusTimer;
    TapKey(SDLK_r);
    RunFor(2000);
    EXPECT_EQ(play().lives, 4);
    EXPECT_LT(play().bonusTimer, timer);
    // The timer may lose the 2000 ms just played plus 100 ms of slack. Together with the check
    // above, this rules out both a restart and an extra deduction for the lost life.
    EXPECT_GT(play().bonusTimer, timer - 2100);
}

TEST_F(StagesTest, WinningTheLastStageEndsTheGameAsWon) {
    StartGame(GameNormal, LastStage);
    // Winning moves the number past the last stage, to 51. The end of the game brings it back to
    // 50, as checked below.
    record().stage += 1;
    record().won = true;
    play().stageComplete = true;
    RunFor(100);
    EXPECT_EQ(g_mode, GetEndGameMode());
    EXPECT_TRUE(record().won);
    EXPECT_EQ(record().stage, LastStage);
    EXPECT_EQ(play().sceneNumber, -1);
}

TEST_F(StagesTest, ALoopCarriedIntoANewSceneIsNotFadedWithTheOldOne) {
    StartGame(GameNormal, 4);
    PowerUpOn(Game(), BonusPause);
    WinAndGoOn();
    ASSERT_EQ(play().sceneNumber, 2);
    int fade = sound.Find("fadeall 1000");
    int loop = sound.Find("play sound/sndBonusPause.ogg loop");
    // The fade applies to every sound playing at that moment, so a loop started before it would
    // die away with the old scene. Its position in the log therefore has to be the later one.
    ASSERT_GE(fade, 0);
    EXPECT_GT(loop, fade) << sound.Joined();
}

TEST_F(StagesTest, PowerUpsOutliveTheStageAndTheirLoopsStartAgain) {
    StartGame(GameNormal);
    PowerUpOn(Game(), TongueDrill);
    // Done by hand instead of through WinAndGoOn, which would clear the log and lose the stops
    // made on the way to the summary.
    record().stage += 1;
    play().stageComplete = true;
    sound.Clear();
    RunFor(100);
    EXPECT_TRUE(sound.Contains("stop sound/sndDrillIn.ogg 1000"));
    EXPECT_TRUE(sound.Contains("stop sound/sndDrillMid.ogg 1000"));
    // Cleared again so that the loop found below can only have been started by NextStage.
    sound.Clear();
    GetGameMode()->NextStage(g_screen);
    EXPECT_TRUE(sound.Contains("play sound/sndDrillMid.ogg loop"));
    EXPECT_TRUE(IsPowerUpActive(Game(), TongueDrill));
}
}  // namespace
