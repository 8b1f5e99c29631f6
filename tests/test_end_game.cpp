// test_end_game.cpp -- the end-of-game screen: music, the key gate, the hand-over, and the totals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/screens/menu_mode.h"
#include "core/clock.h"
#include "core/text_table.h"
#include "gfx/font.h"
#include "rules/game_mode.h"
#include "rules/game_record.h"
#include "screens/end_game_mode.h"
#include "screens/high_score_mode.h"
#include "screens/local_score_table.h"
#include "screens/name_entry_mode.h"
#include "tests/support/game_test.h"

// Drives the end-of-game screen through the real mode loop with a fake clock and a sound log. Open
// fills the shared game record and lets a scripted play mode hand over to the screen, and FrameAt
// then runs single frames at chosen times after that entry. Tapped keys wait for the next frame,
// so a test taps first and calls FrameAt after. From there the tests follow the way out, to the
// menu or through the name entry to the high scores.
class EndGameTest : public GameTest {
protected:
    // Has to stay above play, which is given it on construction: members are built in the order
    // they are declared.
    std::vector<std::string> log;
    ScriptedMode play{"P", log};
    EndGameMode* end = nullptr;
    Uint32 enteredAt = 0;

    void SetUp() override {
        GameTest::SetUp();
        end = GetEndGameMode();
        // The record is shared by the whole program, so it is reset here to keep one test's score
        // from reaching the next.
        GetGameRecord() = GameRecord();
    }

    // As the play mode does when the last life is lost or the last stage won.
    void Open(int score, bool won) {
        // Score and outcome are set before the hand-over because the screen picks its music on
        // entry.
        GetGameRecord().score = score;
        GetGameRecord().won = won;
        play.nextOnUpdate = end;
        StartMode(&play);
        RunFrames(1);
        ASSERT_EQ(g_mode, end);
        // Taken after the frame that entered the screen, so it is the zero from which FrameAt
        // counts.
        enteredAt = GetTicks();
    }

    // The time is measured from entry, not from the previous frame, so the same moment can be run
    // twice.
    void FrameAt(Uint32 ms) {
        SetFakeTicks(enteredAt + ms);
        loop.RunFrame();
    }

    // A table whose tenth entry scores 500.
    void FillTable() {
        // The scores run from 500 upwards in steps of 100, which leaves the first one inserted in
        // last place.
        for (int i = 0; i < kLocalScoreCount; ++i) GetLocalScores().Insert("Someone", 500 + 100 * i);
    }
};

class EndGameMusicTest : public EndGameTest, public ::testing::WithParamInterface<bool> {};

// The whole log is compared, so the fade must come before the music and no other sound may be
// asked for.
TEST_P(EndGameMusicTest, TheMusicFollowsWonOrLostAfterTheEffectsFade) {
    Open(100, GetParam());
    std::string music = GetParam() ? "music sound/sndWinGame.ogg loop" : "music sound/sndLoseGame.ogg loop";
    EXPECT_EQ(sound.Log(), (std::vector<std::string>{"fadeall 1000", music}));
}

INSTANTIATE_TEST_SUITE_P(Outcomes, EndGameMusicTest, ::testing::Bool());

// The wait must be longer than 500 ms, not equal to it. The first frame at 500 shows that a frame
// alone does not open the gate, so the key tapped after it is ignored.
TEST_F(EndGameTest, KeysCountOnlyOnceHalfASecondHasPassedAndAFrameHasRun) {
    Open(0, false);
    FrameAt(500);
    TapKey(SDLK_SPACE);
    FrameAt(500);
    EXPECT_EQ(g_mode, end);
    EXPECT_FALSE(end->Done());
    // At 501 ms the frame's update opens the gate before its keys are handled.
    TapKey(SDLK_SPACE);
    FrameAt(501);
    EXPECT_EQ(g_mode, GetMenuMode());
}

// White pixels are counted where the centred prompt belongs. The background may hold some white
// already, so the test asks for a clear rise, not for a count from zero.
TEST_F(EndGameTest, ThePromptAppearsWhenKeysStartToCount) {
    Open(0, false);
    int w, h;
    MeasureText(GetText(24), &w, &h);
    auto promptPixels = [&] { return CountPixels((800 - w) / 2, 575, w, h, 0xFFFFFF); };
    FrameAt(500);
    int before = promptPixels();
    FrameAt(501);
    EXPECT_GT(promptPixels(), before + 20);
}

// KeyDown is called directly, without the loop. At 600 ms the time is up, but the gate is opened
// by a frame's update, so the first key leaves the screen in place. The same key after one frame
// leads to the menu.
TEST_F(EndGameTest, AKeyBeforeTheFrameThatOpensTheGateIsIgnored) {
    Open(0, false);
    SetFakeTicks(enteredAt + 600);
    EXPECT_EQ(end->KeyDown(g_screen, SDLK_a, 0, 0), end);
    loop.RunFrame();
    EXPECT_TRUE(end->Done());
    EXPECT_EQ(end->KeyDown(g_screen, SDLK_a, 0, 0), GetMenuMode());
}

struct HandOverCase {
    const char* name;
    bool fullTable;
    int score;
    bool toNameEntry;
};

class EndGameHandOverTest : public EndGameTest, public ::testing::WithParamInterface<HandOverCase> {};

// A score needs more than zero points and, on a full table, more than the tenth entry: 500 against
// 500 goes to the menu, 501 to the name entry, which must receive the score.
TEST_P(EndGameHandOverTest, AScoreThatEarnsAPlaceLeadsToTheNameEntry) {
    const HandOverCase& c = GetParam();
    if (c.fullTable) FillTable();
    Open(c.score, false);
    FrameAt(501);
    TapKey(SDLK_RETURN);
    FrameAt(520);
    if (c.toNameEntry) {
        EXPECT_EQ(g_mode, GetNameEntryMode());
        EXPECT_EQ(GetNameEntryMode()->Score(), c.score);
    } else {
        EXPECT_EQ(g_mode, GetMenuMode());
    }
}

INSTANTIATE_TEST_SUITE_P(Scores, EndGameHandOverTest,
                         ::testing::Values(HandOverCase{"ZeroOnAnEmptyTable", false, 0, false},
                                           HandOverCase{"AnyPointsOnAnEmptyTable", false, 10, true},
                                           HandOverCase{"EqualToTheTenth", true, 500, false},
                                           HandOverCase{"AboveTheTenth", true, 501, true}),
                         [](const ::testing::TestParamInfo<HandOverCase>& info) {
                             // These become part of the test names, so they have to be unique and
                             // free of spaces and punctuation.
                             return std::string(info.param.name);
                         });

TEST_F(EndGameTest, AHighScoreGoesThroughTheNameEntryToTheTableAndBackToTheMenu) {
    FillTable();
    Open(750, true);
    FrameAt(600);
    TapKey(SDLK_SPACE);
    FrameAt(620);
    ASSERT_EQ(g_mode, GetNameEntryMode());
    for (SDLKey key : {SDLK_k, SDLK_i, SDLK_m, SDLK_RETURN}) TapKey(key);
    FrameAt(640);
    ASSERT_EQ(g_mode, GetHighScoreMode());
    // Places count from 0. The table runs 1400, 1300 and so on down to 800 at place 6, so 750
    // takes place 7 and pushes the 700 down.
    EXPECT_EQ(GetLocalScores().Name(7), "kim");  // below the 800 and above the 700
    EXPECT_EQ(GetLocalScores().Score(7), 750);
    TapKey(SDLK_ESCAPE);
    FrameAt(660);
    EXPECT_EQ(g_mode, GetMenuMode());
}

// Clearing touches the totals and not the stage's own values: the 30000 ms set before ClearTotals
// are still there to be added, and with the second stage's 12000 they make 42000.
TEST(EndGameTotals, StagesAddUpUntilTheNextGameClearsThem) {
    GameRecord record;
    record.playTime = 30000;
    record.tokens = 4;
    record.powerUps = 1;
    record.ants = 20;
    record.ClearTotals();
    record.AddStageTotals();
    record.playTime = 12000;
    record.tokens = 0;
    record.powerUps = 2;
    record.ants = 7;
    record.AddStageTotals();
    EXPECT_EQ(record.totalPlayTime, 42000);
    EXPECT_EQ(record.totalTokens, 4);
    EXPECT_EQ(record.totalPowerUps, 3);
    EXPECT_EQ(record.totalAnts, 27);
    record.ClearTotals();
    EXPECT_EQ(record.totalPlayTime, 0);
    EXPECT_EQ(record.totalAnts, 0);
}
