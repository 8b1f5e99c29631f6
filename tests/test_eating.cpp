// test_eating.cpp -- points, extra lives, the queen, tokens, items, eat sounds and flying texts.
#include "play_fixture.h"

#include <string>

#include "rules/ants.h"
#include "audio/sound_table.h"
#include "rules/eating.h"
#include "rules/flying_texts.h"
#include "rules/power_ups.h"
#include "screens/stage_summary_mode.h"

namespace {
// Plays out the eating rules on small hand-drawn maps. Typically a test starts a game, lays a map
// over it with the root at the gap in the top row, and pushes the tongue down with TongueStep. It
// then reads what changed in the record, the play state, the live and template maps, the flying
// texts and the sounds heard. Text column 4 lands on map column 24, so the first thing below the
// root is at (24, 1). Where points are summed, the score is set to a known value after StartGame
// and before the step.
class EatingTest : public PlayTest {
protected:
    // The thing to eat right below the root; a walled-in ant far off keeps the
    // Ants Cleared Bonus out of the sums.
    void MapWith(char thing) {
        // Index 4 lies under the gap of the first row, so one step down from the root reaches the
        // thing. The string has to live through the UseMap call, which gets a pointer into it.
        std::string row = "XXXX XXXX";
        row[4] = thing;
        UseMap({"XXXX XXXX", row.c_str(), "XXXXXXXXX", "XXXXXXXXXXXaX"});
    }
};

// One row of the points table: the map letter eaten in a game of this type, and the points
// expected for it with no bonus added.
struct PointsCase {
    GameType type;
    char thing;
    int points;
};

class PointsTest : public EatingTest, public ::testing::WithParamInterface<PointsCase> {};

// Score and stage score must rise by the same amount, and a single flying text must show that
// number, starting from the eaten cell and heading for x 205.
TEST_P(PointsTest, EachEatScoresItsPoints) {
    const PointsCase& c = GetParam();
    StartGame(c.type);
    MapWith(c.thing);
    record().score = 0;
    record().stageScore = 0;
    ASSERT_TRUE(TongueStep(Game(), 0, 1));
    EXPECT_EQ(record().score, c.points);
    EXPECT_EQ(record().stageScore, c.points);
    ASSERT_EQ(FlyingTextCount(Game()), 1);
    EXPECT_EQ(Game().flyingTexts[0].text, std::to_string(c.points));
    EXPECT_EQ(Game().flyingTexts[0].x, CellX(24));
    EXPECT_EQ(Game().flyingTexts[0].y, CellY(1));
    EXPECT_EQ(Game().flyingTexts[0].targetX, 205);
}

// Each easy value is the normal one halved and rounded down, so 15 becomes 7 and 25 becomes 12.
// The tutorial scores an ant as a normal game does.
INSTANTIATE_TEST_SUITE_P(BothDifficulties, PointsTest,
                         ::testing::Values(PointsCase{GameEasy, 'a', 2}, PointsCase{GameNormal, 'a', 5},
                                           PointsCase{GameEasy, 'p', 7}, PointsCase{GameNormal, 'p', 15},
                                           PointsCase{GameEasy, 'B', 5}, PointsCase{GameNormal, 'B', 10},
                                           PointsCase{GameEasy, 'L', 12}, PointsCase{GameNormal, 'L', 25},
                                           PointsCase{GameEasy, '$', 15}, PointsCase{GameNormal, '$', 30},
                                           PointsCase{GameTutorial, 'a', 5}));

// A life comes from crossing a multiple, not from the size of the gain: 598 + 5 = 603 passes 600,
// while 600 + 5 starts on the multiple and earns nothing. 598 + 1300 = 1898 goes past both 600 and
// 1800 and still gives a single life.
TEST_F(EatingTest, PassingAMultipleOfTheLifeAmountGivesOneLife) {
    StartGame(GameEasy);
    const struct {
        int before, points;
        bool life;
    } cases[] = {{598, 5, true}, {590, 5, false}, {600, 5, false}, {598, 1300, true}, {1795, 10, true}};
    for (const auto& c : cases) {
        record().score = c.before;
        int lives = play().lives;
        Heard().Clear();
        // No frame runs between the cases, so texts pile up and the count is compared with the one
        // before. AddScore adds the points text, and a life adds a second one behind it, which is
        // why back() is the life's text.
        int texts = FlyingTextCount(Game());
        AddScore(Game(), c.points, 3, 3);
        EXPECT_EQ(play().lives, lives + (c.life ? 1 : 0)) << c.before << " + " << c.points;
        EXPECT_EQ(Heard().Count("play sound/sndExtraLife.ogg"), c.life ? 1 : 0);
        EXPECT_EQ(FlyingTextCount(Game()), texts + (c.life ? 2 : 1));
        if (c.life) {
            EXPECT_EQ(Game().flyingTexts.back().text, "Extra Life!");
            EXPECT_EQ(Game().flyingTexts.back().targetX, 330);
        }
    }
}

// Landing exactly on the multiple is enough: 895 + 5 = 900 gives the life.
TEST_F(EatingTest, NormalGamesGiveALifeEveryNineHundred) {
    StartGame(GameNormal);
    record().score = 895;
    int lives = play().lives;
    AddScore(Game(), 5, 3, 3);
    EXPECT_EQ(play().lives, lives + 1);
}

// This map leaves out the walled-in ant, so that the second step really clears it. The ant gives
// 5, then the larva 25 and the bonus 200, making 230 in all. The larva counts among the ants, in
// number and in points.
TEST_F(EatingTest, TheClearedBonusWaitsForTheLastLarva) {
    StartGame(GameNormal);
    UseMap({"XXXX XXXX", "XXXXaXXXX", "XXXXLXXXX"});
    record().score = 0;
    TongueStep(Game(), 0, 1);
    EXPECT_EQ(record().score, 5) << "a larva is left";
    EXPECT_EQ(record().clearedBonus, 0);
    TongueStep(Game(), 0, 1);
    EXPECT_EQ(record().score, 5 + 25 + 200);
    EXPECT_EQ(record().clearedBonus, 200);
    EXPECT_EQ(record().stageScore, 30) << "the bonus is counted apart";
    EXPECT_EQ(record().ants, 2);
    EXPECT_EQ(record().antPoints, 30);
}

// The turn may stand at any of the seven sounds when the test begins, so the first one heard fixes
// the start and the rest must follow from it. Nine plays go past the end of the list: starting at
// 5, the order is 5, 6, 0, 1 and so on up to 6.
TEST_F(EatingTest, EatSoundsTakeTurnsAndTheWavIsTheFourth) {
    StartGame(GameNormal);
    for (int i = 0; i < 9; ++i) PlayEatSound();
    std::vector<std::string> got = Heard().Log();
    ASSERT_EQ(got.size(), 9u);
    const std::string names[7] = {"sound/sndEatAnt0.ogg", "sound/sndEatAnt1.ogg", "sound/sndEatAnt2.ogg",
                                  "sound/sndEatAnt3.wav", "sound/sndEatAnt4.ogg", "sound/sndEatAnt5.ogg",
                                  "sound/sndEatAnt6.ogg"};
    int first = -1;
    for (int k = 0; k < 7; ++k)
        if (got[0] == "play " + names[k]) first = k;
    ASSERT_GE(first, 0);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(got[i], "play " + names[(first + i) % 7]);
}

// The 12500 ms left count as 12 whole seconds, and at 7 points a second they give 84. The queen
// herself adds 10, and one text shows the sum, 94. The walled-in ant keeps the cleared bonus out
// of it.
TEST_F(EatingTest, TheQueenEndsTheStageWithHerTimeBonus) {
    StartGame(GameEasy);
    UseMap({"XXXX XXXX", "XXXXQQXXX", "XXXXQQXXX", "XXXXXXXXXXXaX"});
    play().bonusTimer = 12500;
    record().score = 0;
    Heard().Clear();
    TongueStep(Game(), 0, 1);
    EXPECT_EQ(record().timeLeftSeconds, 12);
    EXPECT_EQ(record().timeBonus, 84);
    EXPECT_EQ(record().stageScore, 94);
    EXPECT_EQ(record().score, 94);
    EXPECT_EQ(Game().flyingTexts.back().text, "94");
    EXPECT_TRUE(Heard().Contains("play sound/sndEatQueen.ogg"));
    EXPECT_TRUE(play().stageComplete);
    EXPECT_EQ(record().stage, 2);
    for (MapCell c : {MapCell{25, 1}, MapCell{24, 2}, MapCell{25, 2}}) EXPECT_EQ(At(c.x, c.y), Tunnel);
    // The summary follows once the points have flown to the score.
    RunFrames(1);
    // The stage is already marked complete here, but the mode has not changed yet.
    EXPECT_EQ(g_mode, GetGameMode());
    RunFor(3000);
    EXPECT_EQ(g_mode, GetStageSummaryMode());
}

// The queen fills a block of two by two cells and can be entered from any of them, so removal has
// to find the other three from whichever was hit. The map is laid anew for each quarter.
TEST_F(EatingTest, AnyQuarterClearsTheOtherThree) {
    StartGame(GameNormal);
    const MapCell quarters[4] = {{24, 1}, {25, 1}, {24, 2}, {25, 2}};
    for (const MapCell& entered : quarters) {
        UseMap({"XXXX XXXX", "XXXXQQXXX", "XXXXQQXXX"});
        // RemoveQueen is called directly, so the test puts the tongue into the entered cell
        // itself; that cell is left out of the check below.
        SetTile(Game().liveMap, entered.x, entered.y, Tongue);
        RemoveQueen(Game(), entered.x, entered.y);
        for (const MapCell& q : quarters) {
            if (q == entered) continue;
            EXPECT_EQ(At(q.x, q.y), Tunnel) << "entered (" << entered.x << ", " << entered.y << ")";
        }
    }
}

// The template map tells whether an eaten thing comes back. In a normal game the token leaves it
// on stage 4 but stays in it on stage 2, and the tutorial keeps it too. In every case the token
// adds 250 to the bonus timer.
TEST_F(EatingTest, BonusStageTokensAreGoneForGoodOthersReturn) {
    const struct {
        GameType type;
        int stage;
        bool keptInTemplate;
    } cases[] = {{GameNormal, 4, false}, {GameNormal, 2, true}, {GameTutorial, 2, true}};
    for (const auto& c : cases) {
        StartGame(c.type, c.stage);
        MapWith('$');
        int timer = play().bonusTimer;
        Heard().Clear();
        TongueStep(Game(), 0, 1);
        EXPECT_EQ(play().bonusTimer, timer + 250);
        EXPECT_EQ(record().tokens, 1);
        EXPECT_TRUE(Heard().Contains("play sound/sndEatBonus.ogg"));
        EXPECT_EQ(GetTile(Game().templateMap, 24, 1) == Token, c.keptInTemplate) << "stage " << c.stage;
        // Brings the count back to none, so the next case again expects exactly one token.
        record().tokens = 0;
    }
}

// Taking the extra life turns its template cell into tunnel, so it cannot be collected again,
// while the steel item stays in the template after its power-up has started.
TEST_F(EatingTest, AnExtraLifeItemIsTakenOnceOtherItemsReturn) {
    StartGame(GameNormal);
    MapWith('+');
    int lives = play().lives;
    TongueStep(Game(), 0, 1);
    EXPECT_EQ(play().lives, lives + 1);
    EXPECT_EQ(record().powerUps, 1);
    EXPECT_EQ(GetTile(Game().templateMap, 24, 1), Tunnel);
    EXPECT_EQ(FlyingTextCount(Game()), 0) << "no flying text for an item's life";
    MapWith('S');
    TongueStep(Game(), 0, 1);
    EXPECT_TRUE(IsPowerUpActive(Game(), SteelTongue));
    EXPECT_EQ(GetTile(Game().templateMap, 24, 1), SteelItem);
}

// Time short of a full step is carried to the next update: 12 ms make two steps, and 3 ms more
// complete the third. The longer side of the path sets the pace, so the slanted text, 60 across
// and 30 down, gains a pixel in x at each step.
TEST_F(EatingTest, AFlyingTextMovesOnePixelEveryFiveMilliseconds) {
    StartGame(GameNormal);
    AddFlyingText(Game(), 300, 200, 300, 100, "up");
    AddFlyingText(Game(), 100, 300, 160, 330, "slant");
    UpdateFlyingTexts(Game(), 12);  // two steps, 2 ms carried
    EXPECT_EQ(Game().flyingTexts[0].y, 198);
    EXPECT_EQ(Game().flyingTexts[0].x, 300);
    EXPECT_EQ(Game().flyingTexts[1].x, 102);
    UpdateFlyingTexts(Game(), 3);   // the carried 2 ms make a third step
    EXPECT_EQ(Game().flyingTexts[0].y, 197);
    EXPECT_EQ(Game().flyingTexts[1].x, 103);
    EXPECT_EQ(Game().flyingTexts[1].y, 301) << "one pixel down for every two across";
    // The total is now 500 ms, or 100 steps. The slanted text needed 60 and is gone; the upward
    // one has just reached y 100 and stays listed until the next step.
    UpdateFlyingTexts(Game(), 485);
    ASSERT_EQ(FlyingTextCount(Game()), 1) << "the slanted text arrived and left";
    EXPECT_EQ(Game().flyingTexts[0].text, "up");
    EXPECT_EQ(Game().flyingTexts[0].y, 100);
    UpdateFlyingTexts(Game(), 5);
    EXPECT_EQ(FlyingTextCount(Game()), 0) << "arrived texts leave";
}

// One row of pixels is recorded before the text covers it and compared again once the text has
// moved off.
TEST_F(EatingTest, AFlyingTextLeavesNoTraceBehind) {
    StartGame(GameNormal);
    std::vector<Uint32> before;
    for (int x = 100; x < 200; ++x) before.push_back(Pixel(x, 420));
    AddFlyingText(Game(), 120, 410, 120, 300, "12345");
    UpdateFlyingTexts(Game(), 0);
    Paint();
    bool drawn = false;
    for (int x = 100; x < 200; ++x) drawn = drawn || Pixel(x, 420) != before[x - 100];
    EXPECT_TRUE(drawn);
    // 300 ms are 60 steps, which take the text from y 410 to 350. It is still on its way, so this
    // checks the background behind a moving text, not one that has arrived.
    UpdateFlyingTexts(Game(), 300);
    Paint();
    for (int x = 100; x < 200; ++x) EXPECT_EQ(Pixel(x, 420), before[x - 100]) << "x " << x;
}

// A type that EatAnt does not handle ends the game with exit status 255, so the call runs inside
// RunFatal. The 10 in the message is the value of Token.
TEST_F(EatingTest, EatAntRefusesAnythingButAntsAndLarvae) {
    StartGame(GameNormal);
    FatalOutcome outcome = RunFatal([] { EatAnt(Game(), 3, 3, Token, true); });
    EXPECT_EQ(outcome.exitStatus, 255);
    EXPECT_NE(outcome.output.find("Unhandled type 10 in EatAnt()"), std::string::npos) << outcome.output;
}
}  // namespace
